import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Mirelo

// The channel's title bar: back, its picture and name, how many videos are loaded and from
// where, the refresh button and the channel's menu.
RowLayout {
    id: bar

    required property ChannelVideosPageState pageState

    signal back()

    spacing: 8

    IconButton {
        objectName: "backButton"
        Layout.leftMargin: 8
        glyph: Icons.arrowBack
        tip: "Retour"
        onClicked: bar.back()
    }
    ChannelAvatar {
        objectName: "titleAvatar"
        size: 36
        source: bar.pageState.channel.thumbnailUrl
    }
    ColumnLayout {
        Layout.fillWidth: true
        spacing: 0

        Text {
            objectName: "pageTitle"
            Layout.fillWidth: true
            text: bar.pageState.channel.title
            color: MireloApp.theme.onSurface
            font.pixelSize: 20
            font.weight: Font.Bold
            elide: Text.ElideRight
            maximumLineCount: 1
        }
        Text {
            objectName: "countLine"
            Layout.fillWidth: true
            text: bar.pageState.countLine
            color: MireloApp.theme.onSurfaceVariant
            font.pixelSize: 13
            elide: Text.ElideRight
            maximumLineCount: 1
        }
    }
    IconButton {
        objectName: "refreshButton"
        enabled: !bar.pageState.loadingVideos
        glyph: Icons.refresh
        tip: "Actualiser"
        onClicked: bar.pageState.refresh()
    }
    IconButton {
        id: menuButton

        objectName: "channelMenuButton"
        Layout.rightMargin: 8
        glyph: Icons.moreVert
        tip: "Options de la chaîne"
        onClicked: menu.open()

        Menu {
            id: menu

            y: menuButton.height
            MenuItem {
                id: hideItem

                objectName: "hideChannelItem"
                text: "Ne plus me proposer cette chaîne"
                contentItem: Row {
                    spacing: 12

                    MaterialIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        text: Icons.visibilityOff
                        size: 20
                        color: MireloApp.theme.onSurfaceVariant
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: hideItem.text
                        color: MireloApp.theme.onSurface
                        font.pixelSize: 14
                    }
                }
                onTriggered: bar.pageState.hideChannel()
            }
        }
    }
}
