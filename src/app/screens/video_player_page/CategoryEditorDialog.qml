import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Mirelo

// Forces the interest category of the video, of its whole channel, or of neither. It opens when
// the details ask for it; changing a list only changes the dialog; "Enregistrer" hands both
// choices back to the details.
Dialog {
    id: dialog

    required property VideoPlayerDetailsState details
    // Each {"key", "label"}, the automatic choice first.
    readonly property var choices: details.categoryChoices
    property string author
    property string automaticCategory
    property string videoChoice
    property string channelChoice

    function show(automatic, videoKey, channelKey) {
        automaticCategory = automatic;
        videoChoice = videoKey;
        channelChoice = channelKey;
        videoList.currentIndex = choices.findIndex(choice => choice.key === videoKey);
        channelList.currentIndex = choices.findIndex(choice => choice.key === channelKey);
        open();
    }

    objectName: "categoryEditor"
    anchors.centerIn: parent
    width: Math.min(440 + leftPadding + rightPadding, (parent ? parent.width : 0) - 48)
    height: Math.min(implicitHeight, (parent ? parent.height : 0) - 48)
    modal: true
    title: "Catégoriser"

    Connections {
        target: dialog.details

        function onCategoryEditorReady(automaticCategory, videoChoice, channelChoice) {
            dialog.show(automaticCategory, videoChoice, channelChoice);
        }
    }

    ScrollView {
        anchors.fill: parent
        contentWidth: availableWidth
        clip: true

        ColumnLayout {
            width: parent.width
            spacing: 10

            Label {
                objectName: "automaticCategory"
                Layout.fillWidth: true
                text: "Détection automatique : " + dialog.automaticCategory
                wrapMode: Text.Wrap
            }
            Label {
                Layout.topMargin: 8
                text: "Cette vidéo"
                font.weight: Font.DemiBold
            }
            Label {
                Layout.fillWidth: true
                text: "Prioritaire sur la catégorie attribuée à la chaîne."
                color: MireloApp.theme.onSurfaceVariant
                font.pixelSize: 12
                wrapMode: Text.Wrap
            }
            ComboBox {
                id: videoList

                objectName: "videoCategoryChoice"
                Layout.fillWidth: true
                model: dialog.choices
                textRole: "label"
                valueRole: "key"
                onActivated: dialog.videoChoice = currentValue
            }
            Label {
                Layout.topMargin: 8
                Layout.fillWidth: true
                text: "Toute la chaîne · " + dialog.author
                font.weight: Font.DemiBold
                elide: Text.ElideRight
            }
            Label {
                Layout.fillWidth: true
                text: "Les vidéos de cette chaîne seront rattachées à ce centre d’intérêt, sauf correction vidéo individuelle."
                color: MireloApp.theme.onSurfaceVariant
                font.pixelSize: 12
                wrapMode: Text.Wrap
            }
            ComboBox {
                id: channelList

                objectName: "channelCategoryChoice"
                Layout.fillWidth: true
                model: dialog.choices
                textRole: "label"
                valueRole: "key"
                onActivated: dialog.channelChoice = currentValue
            }
            Label {
                Layout.topMargin: 8
                Layout.fillWidth: true
                text: "Priorité : vidéo > chaîne > détection automatique."
                font.italic: true
                font.pixelSize: 12
                wrapMode: Text.Wrap
            }
        }
    }

    footer: DialogButtonBox {
        Button {
            objectName: "cancelCategoryButton"
            text: "Annuler"
            // Labels are shown as written, not in capitals.
            font.capitalization: Font.MixedCase
            flat: true
            onClicked: dialog.close()
        }
        Button {
            objectName: "saveCategoryButton"
            text: "Enregistrer"
            // Labels are shown as written, not in capitals.
            font.capitalization: Font.MixedCase
            flat: true
            onClicked: {
                dialog.close();
                dialog.details.applyCategoryChoices(dialog.videoChoice, dialog.channelChoice);
            }
        }
    }
}
