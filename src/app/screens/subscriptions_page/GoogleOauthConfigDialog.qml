import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Mirelo

// The user's own OAuth "Desktop app" client: its id and, when Google issued one, its secret,
// masked until the eye button reveals it. Nothing is checked; "Enregistrer" hands both texts back
// and "Annuler" leaves everything as it was.
Dialog {
    id: dialog

    readonly property alias clientId: idField.text
    readonly property alias clientSecret: secretField.text
    property bool secretMasked: true

    // Opens filled with the saved client, the secret masked.
    function show(savedClientId, savedClientSecret) {
        idField.text = savedClientId;
        secretField.text = savedClientSecret;
        secretMasked = true;
        open();
    }

    objectName: "googleOauthConfigDialog"
    anchors.centerIn: parent
    width: Math.min(560 + leftPadding + rightPadding, (parent ? parent.width : 0) - 32)
    height: Math.min(implicitHeight, (parent ? parent.height : 0) - 32)
    modal: true
    title: "Configuration Google OAuth"
    // The texts leave with the dialog; the next opening fills them again.
    onClosed: {
        idField.text = "";
        secretField.text = "";
    }

    ScrollView {
        anchors.fill: parent
        contentWidth: availableWidth
        clip: true

        ColumnLayout {
            width: parent.width
            spacing: 14

            Label {
                text: "Windows"
                font.pixelSize: 18
                font.weight: Font.Bold
            }
            Label {
                Layout.fillWidth: true
                text: "Crée un client OAuth \"Desktop app\" dans Google Cloud et colle ses identifiants ici."
                wrapMode: Text.Wrap
            }
            FieldLabel {
                text: "Client ID Desktop"
            }
            TextField {
                id: idField

                objectName: "clientIdField"
                Layout.fillWidth: true
                // The usual ending of a Google desktop client id.
                placeholderText: "xxxxxxxxxxxx-xxxxxxxx.apps.googleusercontent.com"
                selectByMouse: true
            }
            FieldLabel {
                text: "Client Secret (si fourni)"
            }
            TextField {
                id: secretField

                objectName: "clientSecretField"
                Layout.fillWidth: true
                selectByMouse: true
                echoMode: dialog.secretMasked ? TextInput.Password : TextInput.Normal
                passwordCharacter: "•"
                rightPadding: eyeButton.width + 4

                IconButton {
                    id: eyeButton

                    objectName: "secretVisibilityButton"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    glyph: dialog.secretMasked ? Icons.visibility : Icons.visibilityOff
                    tip: dialog.secretMasked ? "Afficher" : "Masquer"
                    onClicked: dialog.secretMasked = !dialog.secretMasked
                }
            }
            Label {
                objectName: "apiWarning"
                Layout.fillWidth: true
                text: "YouTube Data API v3 doit être activée dans le même projet Google Cloud."
                color: Material.color(Material.Orange, MireloApp.dark ? Material.Shade300 : Material.Shade800)
                wrapMode: Text.Wrap
            }
        }
    }

    component FieldLabel: Label {
        Layout.topMargin: 4
        Layout.bottomMargin: -10
        color: MireloApp.theme.onSurfaceVariant
        font.pixelSize: 13
    }

    footer: DialogButtonBox {
        Button {
            objectName: "cancelConfigButton"
            text: "Annuler"
            // Labels are shown as written, not in capitals.
            font.capitalization: Font.MixedCase
            flat: true
            onClicked: dialog.reject()
        }
        Button {
            objectName: "saveConfigButton"
            text: "Enregistrer"
            // Labels are shown as written, not in capitals.
            font.capitalization: Font.MixedCase
            flat: true
            onClicked: dialog.accept()
        }
    }
}
