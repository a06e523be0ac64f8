import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Mirelo

// The screen of one channel: its title bar over one scroll holding the info panel, the sort
// toolbar and the grid of its whole catalogue.
Rectangle {
    id: page

    property subscriptionChannel channel
    readonly property alias pageState: channelState
    // Pulled down this far past its top, the grid loads everything again.
    readonly property int pullDistance: 80

    // The screen has left the navigation stack.
    signal closed()

    objectName: "channelVideosPage"
    color: MireloApp.theme.screenBackground

    StackView.onRemoved: closed()

    ChannelVideosPageState {
        id: channelState

        channel: page.channel
        onCloseRequested: Navigator.back()
        onGridRebuilt: grid.showTop()
    }

    ChannelTitleBar {
        id: titleBar

        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.topMargin: 8
        pageState: channelState
        onBack: Navigator.back()
    }

    GridView {
        id: grid

        readonly property int columns: width >= 1500 ? 4 : width >= 1080 ? 3 : width >= 720 ? 2 : 1
        // The header grows as the details arrive: while the person has not scrolled away from
        // the top, the view stays there.
        property bool followsTop: true

        function showTop() {
            followsTop = true;
            contentY = originY;
        }

        objectName: "channelVideoGrid"
        anchors.top: titleBar.bottom
        anchors.topMargin: 8
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        clip: true
        cellWidth: Math.floor(width / columns)
        cellHeight: columns === 1 ? 350 : 360
        model: channelState.videos
        reuseItems: true
        ScrollBar.vertical: ScrollBar {}
        onMovementStarted: followsTop = false
        onMovementEnded: followsTop = contentY <= originY
        onOriginYChanged: {
            if (followsTop)
                contentY = originY;
        }
        onDragEnded: {
            if (verticalOvershoot < -page.pullDistance && !channelState.loadingVideos)
                channelState.refresh();
        }

        header: ColumnLayout {
            width: grid.width
            spacing: 10

            ChannelInfoToggle {
                Layout.topMargin: 4
                expanded: channelState.infoExpanded
                onClicked: channelState.toggleInfo()
            }

            Item {
                id: infoPanel

                objectName: "infoPanel"
                Layout.fillWidth: true
                Layout.preferredHeight: channelState.infoExpanded ? panelContent.implicitHeight : 0
                visible: Layout.preferredHeight > 0
                clip: true

                Behavior on Layout.preferredHeight {
                    NumberAnimation {
                        duration: 220
                        easing.type: Easing.InOutCubic
                    }
                }

                ColumnLayout {
                    id: panelContent

                    width: parent.width
                    spacing: 10

                    ChannelInfoCard {
                        Layout.fillWidth: true
                        info: channelState.info
                    }
                    ChannelCatalogueSummary {
                        Layout.fillWidth: true
                        visible: channelState.info.summaryVisible
                        info: channelState.info
                    }
                }
            }

            ChannelToolbar {
                Layout.fillWidth: true
                Layout.leftMargin: 4
                Layout.rightMargin: 4
                pageState: channelState
            }

            Item {
                Layout.fillWidth: true
                Layout.preferredHeight: 320
                visible: channelState.body !== ChannelVideosPageState.Grid

                ColumnLayout {
                    objectName: "loadingBody"
                    anchors.centerIn: parent
                    visible: channelState.body === ChannelVideosPageState.Loading
                    spacing: 10

                    BusyIndicator {
                        Layout.alignment: Qt.AlignHCenter
                        running: parent.visible
                    }
                    Text {
                        Layout.alignment: Qt.AlignHCenter
                        text: "Chargement et enrichissement des vidéos…"
                        color: MireloApp.theme.onSurface
                        font.pixelSize: 15
                    }
                    Text {
                        Layout.alignment: Qt.AlignHCenter
                        text: "Durée • vues • likes • date • description"
                        color: MireloApp.theme.onSurfaceVariant
                        font.pixelSize: 12
                    }
                }

                // Made only when shown: opening the screen does not wait for them.
                Loader {
                    anchors.centerIn: parent
                    width: Math.min(520, parent.width - 32)
                    active: channelState.body === ChannelVideosPageState.Failed
                    sourceComponent: StatusPanel {
                        objectName: "errorBody"
                        icon: Icons.error
                        iconSize: 56
                        iconColor: MireloApp.theme.error
                        message: channelState.errorText
                        messageColor: MireloApp.theme.onSurface
                        actionText: "Réessayer"
                        onActionTriggered: channelState.refresh()
                    }
                }

                Loader {
                    anchors.centerIn: parent
                    width: Math.min(520, parent.width - 32)
                    active: channelState.body === ChannelVideosPageState.Empty
                    sourceComponent: StatusPanel {
                        objectName: "emptyBody"
                        icon: Icons.videoLibrary
                        iconOpacity: 0.5
                        message: "Aucune vidéo publique trouvée."
                    }
                }
            }
        }

        delegate: Item {
            id: cell

            required property videoItem video
            required property int rank
            required property string viewsText
            required property string likesText
            required property string commentsText
            required property string publishedLine
            required property string descriptionLine

            width: grid.cellWidth
            height: grid.cellHeight
            // Clipping makes each cell a root of the renderer's batches, so that a card's
            // geometry is merged in the cell's own coordinates. In the grid's, the cards past a
            // million pixels of content are drawn one node at a time, through other pipelines
            // whose first use stalls a software renderer.
            clip: true

            ChannelVideoCard {
                x: 6
                y: 6
                width: cell.width - 12
                height: cell.height - 12
                video: cell.video
                rank: cell.rank
                viewsText: cell.viewsText
                likesText: cell.likesText
                commentsText: cell.commentsText
                publishedLine: cell.publishedLine
                descriptionLine: cell.descriptionLine
                onTapped: Navigator.openVideo(cell.video)
            }
        }

        footer: Item {
            width: grid.width
            height: channelState.moreButtonShown ? 76 : 16

            Loader {
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.top: parent.top
                anchors.margins: 6
                active: channelState.moreButtonShown
                sourceComponent: Button {
                    id: moreButton

                    objectName: "moreButton"
                    enabled: !channelState.loadingMore && !channelState.loadingVideos
                    text: channelState.loadingMore ? "Chargement…" : "Charger 30 vidéos de plus"
                    // Labels are shown as written, not in capitals.
                    font.capitalization: Font.MixedCase
                    // Ids inside make the content immediate; the button always shows it.
                    contentItem: Item { // qmllint disable deferred-property-id
                        implicitWidth: label.implicitWidth
                        implicitHeight: label.implicitHeight

                        Row {
                            anchors.centerIn: parent
                            spacing: 10

                            BusyIndicator {
                                anchors.verticalCenter: parent.verticalCenter
                                implicitWidth: 22
                                implicitHeight: 22
                                visible: channelState.loadingMore
                                running: visible
                            }
                            Text {
                                id: label

                                anchors.verticalCenter: parent.verticalCenter
                                text: moreButton.text
                                color: moreButton.enabled ? MireloApp.theme.primary
                                                          : MireloApp.theme.onSurfaceVariant
                                font.pixelSize: 14
                                font.weight: Font.DemiBold
                            }
                        }
                    }
                    onClicked: channelState.loadMore()
                }
            }
        }
    }
}
