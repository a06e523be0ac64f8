import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Mirelo

// The quality choice: heights known to be missing from the video are shown and cannot be picked.
RowLayout {
    id: row

    required property VideoPlayerPageState pageState

    spacing: 16

    Text {
        text: "Qualité vidéo"
        color: MireloApp.theme.onSurface
        font.pixelSize: 15
        font.weight: Font.Medium
    }
    ComboBox {
        id: choice

        objectName: "qualityChoice"
        Layout.preferredWidth: 240
        enabled: !row.pageState.isLoading
        model: row.pageState.qualityChoices
        textRole: "label"
        // A QVariantList is a JavaScript array here; Qt 6.4's linter does not know it.
        currentIndex: row.pageState.qualityChoices.findIndex(choice => choice.height === row.pageState.targetHeight) // qmllint disable type
        delegate: ItemDelegate {
            required property var modelData
            required property int index

            width: choice.width
            text: modelData.label
            enabled: modelData.available
            highlighted: choice.highlightedIndex === index
        }
        onActivated: index => row.pageState.changeQuality(row.pageState.qualityChoices[index].height)
    }
    Item {
        Layout.fillWidth: true
    }
}
