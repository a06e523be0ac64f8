import QtQuick
import QtQuick.Layouts
import Mirelo

// A video of the library rails: thumbnail, title and channel; for a video to resume, the part
// already watched along the thumbnail's bottom edge and where playback will start again.
Rectangle {
    id: card

    property videoItem video
    property real progress: -1
    property string resumeText

    signal tapped()

    objectName: "homeVideoCard"
    radius: 16
    color: area.containsMouse ? MireloApp.theme.surfaceContainerHigh
                              : MireloApp.theme.surfaceContainerLow

    MouseArea {
        id: area

        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: card.tapped()
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 10
        spacing: 5

        VideoThumbnail {
            Layout.fillWidth: true
            Layout.preferredHeight: width * 9 / 16
            source: card.video.thumbnailUrl
            durationLabel: card.video.durationLabel
            backgroundColor: card.color

            Rectangle {
                objectName: "resumeProgress"
                visible: card.progress >= 0
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                height: 4
                color: "#66FFFFFF"

                Rectangle {
                    width: parent.width * Math.max(0, card.progress)
                    height: parent.height
                    color: "#FF4E45"
                }
            }
        }

        Text {
            Layout.fillWidth: true
            Layout.topMargin: 3
            text: card.video.title
            color: MireloApp.theme.onSurface
            font.pixelSize: 15
            font.bold: true
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }
        Text {
            Layout.fillWidth: true
            text: card.video.author
            color: MireloApp.theme.onSurfaceVariant
            font.pixelSize: 13
            elide: Text.ElideRight
            maximumLineCount: 1
        }
        Text {
            objectName: "resumeText"
            Layout.fillWidth: true
            visible: card.resumeText !== ""
            text: card.resumeText
            color: "#FF4E45"
            font.pixelSize: 12
            font.weight: Font.DemiBold
        }
        Item {
            Layout.fillHeight: true
        }
    }
}
