import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Mirelo

// One channel of the ranking: its rank, picture and name, the user's own views of it and the
// video watched most; the card opens the channel, its menu hides it.
Rectangle {
    id: card

    property int rank
    property subscriptionChannel channel
    property string viewsLine
    property string topVideoLine

    signal tapped()
    signal hideRequested()

    objectName: "channelRankCard"
    implicitHeight: row.implicitHeight + 28
    radius: 18
    color: area.containsMouse ? MireloApp.theme.surfaceContainerHigh
                              : MireloApp.theme.surfaceContainerLow

    MouseArea {
        id: area

        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: card.tapped()
    }

    RowLayout {
        id: row

        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        anchors.leftMargin: 16
        anchors.rightMargin: 8
        spacing: 14

        Text {
            objectName: "rankLabel"
            Layout.preferredWidth: 44
            text: "#" + card.rank
            color: MireloApp.theme.primary
            font.pixelSize: 18
            font.weight: Font.ExtraBold
        }
        ChannelAvatar {
            size: 48
            source: card.channel.thumbnailUrl
            backgroundColor: card.color
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 3

            Text {
                objectName: "channelTitle"
                Layout.fillWidth: true
                text: card.channel.title
                color: MireloApp.theme.onSurface
                font.pixelSize: 16
                font.weight: Font.Bold
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            Text {
                objectName: "viewsLine"
                Layout.fillWidth: true
                text: card.viewsLine
                color: MireloApp.theme.onSurfaceVariant
                font.pixelSize: 13
                elide: Text.ElideRight
            }
            Text {
                objectName: "topVideoLine"
                Layout.fillWidth: true
                visible: text !== ""
                text: card.topVideoLine
                color: MireloApp.theme.onSurfaceVariant
                font.pixelSize: 13
                elide: Text.ElideRight
                maximumLineCount: 1
            }
        }
        IconButton {
            id: menuButton

            objectName: "rankMenuButton"
            glyph: Icons.moreVert
            tip: "Options"
            onClicked: menu.open()

            Menu {
                id: menu

                y: menuButton.height
                MenuItem {
                    objectName: "notInterestedItem"
                    text: "Cette chaîne ne m’intéresse pas"
                    onTriggered: card.hideRequested()
                }
            }
        }
    }
}
