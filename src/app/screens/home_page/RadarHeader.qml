import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Mirelo

// The top of the home tab: the application's name and the shuffle button, the Radar's heading
// and summary, then the interest chips (not while the Radar works) and the mood chips.
ColumnLayout {
    id: header

    required property HomePageState home
    property bool wide

    spacing: 14

    RowLayout {
        Layout.fillWidth: true
        spacing: 12

        Rectangle {
            Layout.preferredWidth: 40
            Layout.preferredHeight: 40
            radius: 12
            color: "#FF4E45"

            MaterialIcon {
                anchors.centerIn: parent
                text: Icons.playArrow
                size: 28
                color: "white"
            }
        }
        Text {
            objectName: "homeTitle"
            Layout.fillWidth: true
            text: "Mirelo"
            color: MireloApp.theme.onSurface
            font.pixelSize: 32
            font.weight: Font.ExtraBold
        }
        Button {
            id: shuffleButton

            objectName: "shuffleButton"
            enabled: !header.home.loading
            text: header.wide ? "Mélanger mon Radar" : "Mélanger"
            font.capitalization: Font.MixedCase
            flat: false
            highlighted: false
            leftPadding: 16
            rightPadding: 18
            contentItem: Row {
                spacing: 8

                Item {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 20
                    height: 20

                    MaterialIcon {
                        anchors.centerIn: parent
                        visible: !header.home.loading
                        text: Icons.shuffle
                        size: 20
                        color: MireloApp.theme.onSecondaryContainer
                    }
                    BusyIndicator {
                        anchors.fill: parent
                        padding: 0
                        running: header.home.loading
                        visible: running
                    }
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: shuffleButton.text
                    color: MireloApp.theme.onSecondaryContainer
                    font.pixelSize: 14
                    font.weight: Font.Medium
                }
            }
            background: Rectangle {
                implicitHeight: 40
                radius: 20
                color: MireloApp.theme.secondaryContainer
                opacity: shuffleButton.enabled ? 1 : 0.6
            }
            onClicked: header.home.shuffle()
        }
    }

    RowLayout {
        Layout.topMargin: 6
        spacing: 8

        MaterialIcon {
            text: Icons.radar
            size: 24
            color: "#FF4E45"
        }
        Text {
            text: "Radar personnel"
            color: MireloApp.theme.onSurface
            font.pixelSize: 22
            font.weight: Font.Bold
        }
    }
    Text {
        objectName: "radarSummary"
        Layout.fillWidth: true
        text: header.home.summary
        color: MireloApp.theme.onSurfaceVariant
        font.pixelSize: 14
        wrapMode: Text.Wrap
    }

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
                model: header.home.interests

                ChoiceChip {
                    required property string modelData

                    objectName: "interestChip"
                    text: modelData
                    selected: header.home.interest === modelData
                    enabled: !header.home.loading
                    onClicked: header.home.changeInterest(modelData)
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
            model: header.home.modeLabels

            ChoiceChip {
                required property string modelData
                required property int index

                objectName: "moodChip"
                text: modelData
                selected: header.home.mode === index
                onClicked: header.home.changeMode(index)
            }
        }
    }
}
