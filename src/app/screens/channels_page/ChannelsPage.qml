import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Mirelo

// The channels the user really watches, ranked by the user's own views, in one scroll under a
// header with the search field.
Rectangle {
    id: page

    readonly property alias pageState: channelsState
    // Pulled down this far past its top, the list is built again.
    readonly property int pullDistance: 80

    objectName: "channelsPage"
    color: MireloApp.theme.screenBackground

    ChannelsPageState {
        id: channelsState

        onChannelScreenRequested: channel => {
            const screen = Navigator.openChannel(channel);
            screen.closed.connect(channelsState.channelScreenClosed);
        }
    }

    ListView {
        id: list

        objectName: "channelRankList"
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        clip: true
        spacing: 10
        model: channelsState.channels
        ScrollBar.vertical: ScrollBar {}
        onDragEnded: {
            if (verticalOvershoot < -page.pullDistance && !channelsState.loading)
                channelsState.refresh();
        }

        header: ColumnLayout {
            width: list.width
            spacing: 10

            RowLayout {
                Layout.fillWidth: true
                Layout.topMargin: 8
                spacing: 8

                IconButton {
                    objectName: "backButton"
                    visible: page.StackView.view !== null && page.StackView.index > 0
                    glyph: Icons.arrowBack
                    tip: "Retour"
                    onClicked: Navigator.back()
                }
                MaterialIcon {
                    text: Icons.videoLibrary
                    size: 28
                    color: MireloApp.theme.primary
                }
                Text {
                    objectName: "pageTitle"
                    Layout.fillWidth: true
                    text: "Chaînes"
                    color: MireloApp.theme.onSurface
                    font.pixelSize: 26
                    font.weight: Font.Bold
                }
                IconButton {
                    objectName: "refreshButton"
                    enabled: !channelsState.loading
                    glyph: Icons.refresh
                    tip: "Actualiser"
                    onClicked: channelsState.refresh()
                }
            }
            Text {
                objectName: "channelsSummary"
                Layout.fillWidth: true
                text: channelsState.summary
                color: MireloApp.theme.onSurfaceVariant
                font.pixelSize: 14
                wrapMode: Text.Wrap
            }
            TextField {
                id: field

                objectName: "channelSearchField"
                Layout.fillWidth: true
                Layout.bottomMargin: 6
                implicitHeight: 48
                topPadding: 0
                bottomPadding: 0
                verticalAlignment: TextInput.AlignVCenter
                placeholderText: "Rechercher une chaîne"
                text: channelsState.searchText
                onTextEdited: channelsState.searchText = text
                leftPadding: 44
                color: MireloApp.theme.onSurface
                placeholderTextColor: MireloApp.theme.onSurfaceVariant
                background: Rectangle {
                    radius: 14
                    color: MireloApp.theme.textFieldFill
                    border.color: field.activeFocus ? MireloApp.theme.primary : "transparent"
                    border.width: field.activeFocus ? 2 : 0
                }

                MaterialIcon {
                    anchors.left: parent.left
                    anchors.leftMargin: 12
                    anchors.verticalCenter: parent.verticalCenter
                    text: Icons.search
                    color: MireloApp.theme.onSurfaceVariant
                }
            }

            Item {
                Layout.fillWidth: true
                Layout.preferredHeight: 320
                visible: channelsState.body !== ChannelsPageState.List

                BusyIndicator {
                    objectName: "channelsLoading"
                    anchors.centerIn: parent
                    visible: channelsState.body === ChannelsPageState.Loading
                    running: visible
                }
                StatusPanel {
                    objectName: "channelsError"
                    anchors.centerIn: parent
                    width: Math.min(520, parent.width - 32)
                    visible: channelsState.body === ChannelsPageState.Failed
                    icon: Icons.error
                    iconSize: 56
                    iconColor: MireloApp.theme.error
                    message: channelsState.errorText
                    messageColor: MireloApp.theme.onSurface
                    actionText: "Réessayer"
                    onActionTriggered: channelsState.retry()
                }
                StatusPanel {
                    objectName: "emptyChannels"
                    anchors.centerIn: parent
                    width: Math.min(520, parent.width - 32)
                    visible: channelsState.body === ChannelsPageState.Empty
                    icon: Icons.videoLibrary
                    iconOpacity: 0.5
                    title: "Pas encore assez de chaînes"
                    message: "Regarde quelques vidéos. Le classement sera construit à partir de tes propres vues."
                }
            }
        }

        delegate: ChannelRankCard {
            required property int index
            required rank
            required channel
            required viewsLine
            required topVideoLine

            width: ListView.view.width
            onTapped: channelsState.open(index)
            onHideRequested: channelsState.hide(index)
        }

        footer: Item {
            width: list.width
            height: 24
        }
    }
}
