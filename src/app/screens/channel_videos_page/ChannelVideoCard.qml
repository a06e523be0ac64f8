import QtQuick
import QtQuick.Layouts
import Mirelo

// One video of the channel's grid: its 16:9 thumbnail with its rank and duration, its title,
// figures, publication date and description. The whole card opens the player.
Rectangle {
    id: card

    property videoItem video
    property int rank
    property var statistics: []
    property string publishedLine
    property string descriptionLine
    readonly property var statisticIcons: ({
        views: Icons.visibility,
        likes: Icons.thumbUp,
        comments: Icons.comment
    })
    // The texts under the thumbnail at most take this much; the thumbnail keeps the rest.
    readonly property int textsHeight: 140

    signal tapped()

    objectName: "channelVideoCard"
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

    Item {
        id: thumbnailArea

        x: 10
        y: 10
        width: card.width - 20
        height: Math.max(0, Math.min(width * 9 / 16, card.height - 20 - card.textsHeight))

        VideoThumbnail {
            anchors.horizontalCenter: parent.horizontalCenter
            height: parent.height
            width: height * 16 / 9
            source: card.video.thumbnailUrl
            durationLabel: card.video.durationLabel
            backgroundColor: card.color

            Rectangle {
                objectName: "rankBadge"
                x: 8
                y: 8
                width: rankText.implicitWidth + 12
                height: rankText.implicitHeight + 4
                radius: 6
                color: MireloApp.theme.primary

                Text {
                    id: rankText

                    anchors.centerIn: parent
                    text: "#" + card.rank
                    color: MireloApp.theme.onPrimary
                    font.pixelSize: 12
                    font.weight: Font.Bold
                }
            }
        }
    }

    ColumnLayout {
        x: 12
        y: thumbnailArea.y + thumbnailArea.height + 8
        width: card.width - 24
        height: card.height - y - 10
        spacing: 4

        Text {
            objectName: "videoTitle"
            Layout.fillWidth: true
            text: card.video.title
            color: MireloApp.theme.onSurface
            font.pixelSize: 15
            font.weight: Font.Bold
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }
        Flow {
            Layout.fillWidth: true
            visible: card.statistics.length > 0
            spacing: 10

            Repeater {
                model: card.statistics
                delegate: MiniVideoStat {
                    required property var modelData

                    icon: card.statisticIcons[modelData.kind] ?? Icons.barChart
                    text: modelData.text
                }
            }
        }
        Text {
            objectName: "publishedLine"
            Layout.fillWidth: true
            visible: text !== ""
            text: card.publishedLine
            color: MireloApp.theme.onSurfaceVariant
            font.pixelSize: 12
        }
        Text {
            objectName: "videoDescription"
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: text !== ""
            text: card.descriptionLine
            color: MireloApp.theme.onSurfaceVariant
            font.pixelSize: 12
            wrapMode: Text.Wrap
            maximumLineCount: 3
            elide: Text.ElideRight
            verticalAlignment: Text.AlignTop
            clip: true
        }
        Item {
            Layout.fillHeight: true
            visible: card.descriptionLine === ""
        }
    }
}
