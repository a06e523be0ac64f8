import QtQuick
import Mirelo

// A video of the library rails: thumbnail, title and channel; for a video to resume, the part
// already watched along the thumbnail's bottom edge and where playback will start again. Plain
// items placed by hand: the rails make their cards all at once.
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

    VideoThumbnail {
        id: thumbnail

        x: 10
        y: 10
        width: card.width - 20
        height: width * 9 / 16
        source: card.video.thumbnailUrl
        durationLabel: card.video.durationLabel
        backgroundColor: card.color
        decodedWidth: 320

        Rectangle {
            objectName: "resumeProgress"
            visible: card.progress >= 0
            y: parent.height - height
            width: parent.width
            height: 4
            color: "#66FFFFFF"

            Rectangle {
                width: parent.width * Math.max(0, card.progress)
                height: parent.height
                color: "#FF4E45"
            }
        }
    }

    Column {
        x: 10
        y: thumbnail.y + thumbnail.height + 8
        width: card.width - 20
        spacing: 5

        Text {
            width: parent.width
            text: card.video.title
            textFormat: Text.PlainText
            color: MireloApp.theme.onSurface
            font.pixelSize: 15
            font.bold: true
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }
        Text {
            width: parent.width
            text: card.video.author
            textFormat: Text.PlainText
            color: MireloApp.theme.onSurfaceVariant
            font.pixelSize: 13
            elide: Text.ElideRight
            maximumLineCount: 1
        }
        Text {
            objectName: "resumeText"
            width: parent.width
            visible: card.resumeText !== ""
            text: card.resumeText
            textFormat: Text.PlainText
            color: "#FF4E45"
            font.pixelSize: 12
            font.weight: Font.DemiBold
        }
    }
}
