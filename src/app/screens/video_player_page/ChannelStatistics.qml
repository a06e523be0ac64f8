import QtQuick
import QtQuick.Controls
import Mirelo

// The channel's public figures and the video's likes, as small chips; a waiting line while
// they load.
Item {
    id: statistics

    required property VideoPlayerDetailsState details
    readonly property var glyphs: ({
        subscribers: Icons.group,
        views: Icons.visibility,
        videos: Icons.videoLibrary,
        created: Icons.event,
        likes: Icons.thumbUp,
        missing: Icons.infoOutline
    })

    objectName: "channelStatistics"
    implicitHeight: details.isLoadingChannelDetails ? waiting.implicitHeight : chips.implicitHeight
    visible: details.isLoadingChannelDetails || details.channelStatistics.length > 0

    Row {
        id: waiting

        objectName: "channelStatisticsWaiting"
        visible: statistics.details.isLoadingChannelDetails
        spacing: 10

        BusyIndicator {
            width: 20
            height: 20
            running: waiting.visible
            anchors.verticalCenter: parent.verticalCenter
        }
        Text {
            text: "Infos de la chaîne…"
            color: MireloApp.theme.onSurfaceVariant
            font.pixelSize: 13
            anchors.verticalCenter: parent.verticalCenter
        }
    }

    Flow {
        id: chips

        visible: !statistics.details.isLoadingChannelDetails
        width: parent.width
        spacing: 8

        Repeater {
            model: statistics.details.channelStatistics

            Rectangle {
                required property var modelData

                objectName: "channelStatisticChip"
                implicitWidth: chipRow.implicitWidth + 20
                implicitHeight: 28
                radius: 14
                color: MireloApp.theme.surfaceContainer

                Row {
                    id: chipRow

                    anchors.centerIn: parent
                    spacing: 6

                    MaterialIcon {
                        text: statistics.glyphs[modelData.kind]
                        size: 16
                        color: MireloApp.theme.primary
                        anchors.verticalCenter: parent.verticalCenter
                    }
                    Text {
                        objectName: "chipText"
                        text: modelData.text
                        color: MireloApp.theme.onSurfaceVariant
                        font.pixelSize: 12
                        anchors.verticalCenter: parent.verticalCenter
                    }
                }
            }
        }
    }
}
