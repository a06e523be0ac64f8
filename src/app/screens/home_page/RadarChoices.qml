import QtQuick
import QtQuick.Layouts
import Mirelo

// The interest chips (not while the Radar works) and the mood chips (always).
ColumnLayout {
    id: choices

    required property HomePageState home

    spacing: 14

    Text {
        Layout.topMargin: 4
        text: "Centres d’intérêt"
        color: MireloApp.theme.onSurface
        font.pixelSize: 14
        font.weight: Font.DemiBold
    }
    Flickable {
        objectName: "interestChips"
        Layout.fillWidth: true
        Layout.preferredHeight: 36
        contentWidth: interestRow.width
        flickableDirection: Flickable.HorizontalFlick
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        Row {
            id: interestRow

            spacing: 8

            Repeater {
                model: choices.home.interests

                ChoiceChip {
                    required property string modelData

                    objectName: "interestChip"
                    text: modelData
                    selected: choices.home.interest === modelData
                    enabled: !choices.home.loading
                    onClicked: choices.home.changeInterest(modelData)
                }
            }
        }
    }

    Text {
        Layout.topMargin: 4
        text: "Humeur de cette session"
        color: MireloApp.theme.onSurface
        font.pixelSize: 14
        font.weight: Font.DemiBold
    }
    Flow {
        objectName: "moodChips"
        Layout.fillWidth: true
        spacing: 8

        Repeater {
            model: choices.home.modeLabels

            ChoiceChip {
                required property string modelData
                required property int index

                objectName: "moodChip"
                text: modelData
                selected: choices.home.mode === index
                onClicked: choices.home.changeMode(index)
            }
        }
    }
}
