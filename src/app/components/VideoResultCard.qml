import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Mirelo

// One video in a list: thumbnail beside the texts from a 700 wide window, above them below it.
// The whole card reacts to a tap; an optional trailing button sits at the top right.
Rectangle {
    id: card

    property videoItem video
    property string statisticsLine
    property string descriptionLine
    property Component trailing: null
    readonly property bool wideForm: Window.width >= 700

    signal tapped()

    objectName: "videoResultCard"
    implicitHeight: (wideForm ? Math.max(thumbnailBox.height, texts.implicitHeight)
                              : thumbnailBox.height + 12 + texts.implicitHeight) + 24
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
        id: thumbnailBox

        x: 12
        y: 12
        width: card.wideForm ? 300 : card.width - 24
        height: width * 9 / 16
        source: card.video.thumbnailUrl
        durationLabel: card.video.durationLabel
        backgroundColor: card.color
    }

    ColumnLayout {
        id: texts

        x: card.wideForm ? thumbnailBox.x + thumbnailBox.width + 16 : 12
        y: card.wideForm ? 12 : thumbnailBox.y + thumbnailBox.height + 12
        width: card.width - x - 12 - (trailingLoader.item && card.wideForm ? trailingLoader.width + 4 : 0)
        spacing: 6

        Text {
            objectName: "cardTitle"
            Layout.fillWidth: true
            Layout.rightMargin: trailingLoader.item && !card.wideForm ? trailingLoader.width : 0
            text: card.video.title
            color: MireloApp.theme.onSurface
            font.pixelSize: 16
            font.bold: true
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 6

            MaterialIcon {
                text: Icons.person
                size: 16
                color: MireloApp.theme.onSurfaceVariant
            }
            Text {
                Layout.fillWidth: true
                text: card.video.author
                color: MireloApp.theme.onSurfaceVariant
                font.pixelSize: 13
                elide: Text.ElideRight
                maximumLineCount: 1
            }
        }

        Text {
            objectName: "cardStatistics"
            Layout.fillWidth: true
            visible: card.statisticsLine !== ""
            text: card.statisticsLine
            color: MireloApp.theme.onSurfaceVariant
            font.pixelSize: 13
            elide: Text.ElideRight
        }

        Text {
            objectName: "cardDescription"
            Layout.fillWidth: true
            visible: card.descriptionLine !== ""
            text: card.descriptionLine
            color: MireloApp.theme.onSurfaceVariant
            font.pixelSize: 13
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }
    }

    Loader {
        id: trailingLoader

        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 8
        sourceComponent: card.trailing
    }
}
