import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Mirelo

// Signed out: what is needed to list the subscriptions, whether an OAuth client is configured
// (with the way to configure it) and the sign-in button.
Flickable {
    id: view

    required property SubscriptionsPageState pageState
    readonly property color statusColor: pageState.configured
        ? Material.color(Material.Green, MireloApp.dark ? Material.Shade300 : Material.Shade700)
        : Material.color(Material.Orange, MireloApp.dark ? Material.Shade300 : Material.Shade800)

    objectName: "signedOutView"
    contentHeight: Math.max(height, content.implicitHeight + 48)
    clip: true
    ScrollBar.vertical: ScrollBar {}

    ColumnLayout {
        id: content

        anchors.horizontalCenter: parent.horizontalCenter
        y: Math.max(24, (view.height - implicitHeight) / 2)
        width: Math.min(620, view.width - 48)
        spacing: 14

        MaterialIcon {
            Layout.alignment: Qt.AlignHCenter
            text: Icons.subscriptions
            size: 72
            color: MireloApp.theme.primary
        }
        Text {
            Layout.fillWidth: true
            text: "Tes abonnements YouTube"
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            color: MireloApp.theme.onSurface
            font.pixelSize: 26
            font.weight: Font.Bold
        }
        Text {
            Layout.fillWidth: true
            text: "Connecte ton compte Google pour charger tes chaînes abonnées via YouTube Data API."
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            color: MireloApp.theme.onSurfaceVariant
            font.pixelSize: 15
        }

        Rectangle {
            objectName: "configurationStatus"
            Layout.fillWidth: true
            Layout.topMargin: 6
            implicitHeight: statusRow.implicitHeight + 24
            radius: 14
            color: Qt.rgba(view.statusColor.r, view.statusColor.g, view.statusColor.b, 0.08)
            border.color: view.statusColor
            border.width: 1

            RowLayout {
                id: statusRow

                anchors.fill: parent
                anchors.leftMargin: 16
                anchors.rightMargin: 12
                spacing: 12

                MaterialIcon {
                    text: view.pageState.configured ? Icons.checkCircle : Icons.settings
                    color: view.statusColor
                }
                Text {
                    objectName: "configurationStatusText"
                    Layout.fillWidth: true
                    text: view.pageState.configured ? "OAuth Google configuré pour cette plateforme."
                                                    : "Client ID OAuth \"Desktop app\" manquant"
                    wrapMode: Text.Wrap
                    color: MireloApp.theme.onSurface
                    font.pixelSize: 14
                }
                Button {
                    objectName: "configureButton"
                    text: view.pageState.configured ? "Modifier" : "Configurer"
                    // Labels are shown as written, not in capitals.
                    font.capitalization: Font.MixedCase
                    flat: true
                    enabled: !view.pageState.busy
                    onClicked: view.pageState.openConfiguration()
                }
            }
        }

        Text {
            objectName: "errorText"
            Layout.fillWidth: true
            visible: text !== ""
            text: view.pageState.errorMessage
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            color: MireloApp.theme.error
            font.pixelSize: 14
        }

        Button {
            id: signInButton

            objectName: "signInButton"
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 4
            enabled: view.pageState.configured && !view.pageState.busy
            highlighted: true
            text: "Se connecter avec Google"
            leftPadding: 20
            rightPadding: 20
            contentItem: Row {
                spacing: 10

                Item {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 20
                    height: 20

                    MaterialIcon {
                        anchors.centerIn: parent
                        visible: !view.pageState.busy
                        text: Icons.login
                        size: 20
                        color: signInButton.enabled ? MireloApp.theme.onPrimary : MireloApp.theme.outline
                    }
                    BusyIndicator {
                        objectName: "signInIndicator"
                        anchors.centerIn: parent
                        width: 24
                        height: 24
                        visible: view.pageState.busy
                        running: visible
                    }
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: signInButton.text
                    color: signInButton.enabled ? MireloApp.theme.onPrimary : MireloApp.theme.outline
                    font.pixelSize: 14
                    font.weight: Font.Medium
                }
            }
            onClicked: view.pageState.signIn()
        }

        Text {
            Layout.fillWidth: true
            text: "Permission demandée : lecture seule des données YouTube."
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            color: MireloApp.theme.onSurfaceVariant
            font.pixelSize: 12
        }
    }
}
