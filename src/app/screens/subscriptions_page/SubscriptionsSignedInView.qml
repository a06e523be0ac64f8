import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Mirelo

// Signed in: the account row, the search among the subscribed channels and the channels, as a
// list on a narrow body and as a grid on a wide one. A channel opens its screen.
Item {
    id: view

    required property SubscriptionsPageState pageState
    // The header folds its settings and sign-out buttons into a menu in a narrow window.
    readonly property bool compact: (Window.window ? Window.window.width : width) < 600

    objectName: "signedInView"

    ColumnLayout {
        anchors.fill: parent
        spacing: 8

        RowLayout {
            objectName: "accountHeader"
            Layout.fillWidth: true
            Layout.leftMargin: 20
            Layout.rightMargin: 8
            Layout.topMargin: 16
            spacing: 12

            SubscriptionAvatar {
                objectName: "accountAvatar"
                implicitWidth: 44
                implicitHeight: 44
                source: view.pageState.photoUrl
                fallbackIcon: Icons.person
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2

                Text {
                    objectName: "subscriptionsTitle"
                    Layout.fillWidth: true
                    text: view.pageState.totalCount === 0
                          ? "Abonnements" : "Abonnements (" + view.pageState.totalCount + ")"
                    maximumLineCount: 1
                    elide: Text.ElideRight
                    color: MireloApp.theme.onSurface
                    font.pixelSize: 24
                    font.weight: Font.Bold
                }
                Text {
                    objectName: "accountLine"
                    Layout.fillWidth: true
                    text: view.pageState.accountLine
                    maximumLineCount: 1
                    elide: Text.ElideRight
                    color: MireloApp.theme.onSurfaceVariant
                    font.pixelSize: 13
                }
            }
            IconButton {
                objectName: "refreshButton"
                glyph: Icons.refresh
                tip: "Actualiser"
                enabled: !view.pageState.busy
                onClicked: view.pageState.refresh()
            }
            IconButton {
                objectName: "configurationButton"
                visible: !view.compact
                glyph: Icons.settings
                tip: "Configuration OAuth"
                enabled: !view.pageState.busy
                onClicked: view.pageState.openConfiguration()
            }
            IconButton {
                objectName: "signOutButton"
                visible: !view.compact
                glyph: Icons.logout
                tip: "Déconnexion"
                onClicked: view.pageState.signOut()
            }
            IconButton {
                id: moreButton

                objectName: "moreButton"
                visible: view.compact
                glyph: Icons.moreVert
                tip: "Plus"
                onClicked: moreMenu.open()

                Menu {
                    id: moreMenu

                    objectName: "moreMenu"
                    width: 250
                    y: moreButton.height
                    x: moreButton.width - width

                    MenuItem {
                        objectName: "configurationMenuItem"
                        text: "Configuration OAuth"
                        enabled: !view.pageState.busy
                        leftPadding: 48
                        onTriggered: view.pageState.openConfiguration()

                        MaterialIcon {
                            x: 14
                            anchors.verticalCenter: parent.verticalCenter
                            text: Icons.settings
                            size: 20
                            color: MireloApp.theme.onSurfaceVariant
                        }
                    }
                    MenuItem {
                        objectName: "signOutMenuItem"
                        text: "Déconnexion"
                        leftPadding: 48
                        onTriggered: view.pageState.signOut()

                        MaterialIcon {
                            x: 14
                            anchors.verticalCenter: parent.verticalCenter
                            text: Icons.logout
                            size: 20
                            color: MireloApp.theme.onSurfaceVariant
                        }
                    }
                }
            }
        }

        TextField {
            id: searchField

            objectName: "subscriptionSearchField"
            Layout.fillWidth: true
            Layout.leftMargin: 20
            Layout.rightMargin: 20
            visible: view.pageState.totalCount > 0
            implicitHeight: 48
            leftPadding: 46
            placeholderText: "Rechercher parmi " + view.pageState.totalCount + " chaînes"
            text: view.pageState.query
            onTextEdited: view.pageState.query = text
            color: MireloApp.theme.onSurface
            placeholderTextColor: MireloApp.theme.onSurfaceVariant
            background: Rectangle {
                radius: MireloApp.theme.textFieldRadius
                color: MireloApp.theme.textFieldFill
                border.color: searchField.activeFocus ? MireloApp.theme.primary : MireloApp.theme.textFieldBorder
                border.width: searchField.activeFocus ? 2 : 1
            }

            MaterialIcon {
                anchors.left: parent.left
                anchors.leftMargin: 14
                anchors.verticalCenter: parent.verticalCenter
                text: Icons.search
                color: MireloApp.theme.onSurfaceVariant
            }
        }

        ProgressBar {
            objectName: "loadingBar"
            Layout.fillWidth: true
            Layout.leftMargin: 20
            Layout.rightMargin: 20
            visible: view.pageState.busy
            indeterminate: true
        }

        Text {
            objectName: "errorText"
            Layout.fillWidth: true
            Layout.leftMargin: 20
            Layout.rightMargin: 20
            visible: text !== ""
            text: view.pageState.errorMessage
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            color: MireloApp.theme.error
            font.pixelSize: 14
        }

        Item {
            id: body

            // Columns of the grid by the body's width; under 600 px the channels are a list.
            readonly property int columns: width >= 1100 ? 5 : width >= 800 ? 4 : 3

            Layout.fillWidth: true
            Layout.fillHeight: true

            Text {
                objectName: "emptyMessage"
                anchors.centerIn: parent
                width: Math.min(560, parent.width - 40)
                visible: view.pageState.emptyMessage !== ""
                text: view.pageState.emptyMessage
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                color: MireloApp.theme.onSurfaceVariant
                font.pixelSize: 15
            }

            ListView {
                objectName: "subscriptionList"
                anchors.fill: parent
                visible: view.pageState.emptyMessage === "" && body.width < 600
                clip: true
                model: visible ? view.pageState.channels : null
                ScrollBar.vertical: ScrollBar {}
                delegate: SubscriptionListTile {
                    width: ListView.view.width
                    onClicked: Navigator.openChannel(channel)
                }
            }

            GridView {
                id: grid

                objectName: "subscriptionGrid"
                anchors.fill: parent
                anchors.leftMargin: 14
                anchors.rightMargin: 14
                visible: view.pageState.emptyMessage === "" && body.width >= 600
                clip: true
                cellWidth: width / body.columns
                cellHeight: cellWidth / 1.35
                model: visible ? view.pageState.channels : null
                ScrollBar.vertical: ScrollBar {}
                delegate: Item {
                    id: cell

                    required property subscriptionChannel channel

                    width: grid.cellWidth
                    height: grid.cellHeight

                    SubscriptionCard {
                        anchors.fill: parent
                        anchors.margins: 6
                        channel: cell.channel
                        onClicked: Navigator.openChannel(cell.channel)
                    }
                }
            }
        }
    }
}
