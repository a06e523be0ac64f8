import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Mirelo

// The top of the home tab: the application's name and the shuffle button, the Radar's heading
// and summary, then the choice chips (RadarChoices.qml).
ColumnLayout {
    id: header

    required property HomePageState home
    property bool wide
    property bool choicesAllowed: false
    // The chips are wanted now (with the first feed): their build ends at once.
    property bool choicesNeeded: false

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
        // A tonal button drawn by hand: a Controls button would cost the first frame.
        Rectangle {
            id: shuffleButton

            readonly property string text: header.wide ? "Mélanger mon Radar" : "Mélanger"

            objectName: "shuffleButton"
            enabled: !header.home.loading
            implicitWidth: shuffleRow.implicitWidth + 34
            implicitHeight: 40
            radius: 20
            color: shuffleArea.containsMouse ? Qt.darker(MireloApp.theme.secondaryContainer, 1.08)
                                             : MireloApp.theme.secondaryContainer
            opacity: enabled ? 1 : 0.6

            Row {
                id: shuffleRow

                anchors.centerIn: parent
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
                    Spinner {
                        anchors.centerIn: parent
                        size: 20
                        color: MireloApp.theme.onSecondaryContainer
                        running: header.home.loading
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
            MouseArea {
                id: shuffleArea

                anchors.fill: parent
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                onClicked: header.home.shuffle()
            }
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

    // The chips come with the rails, after the first frame; their room is kept meanwhile.
    BackgroundLoader {
        Layout.fillWidth: true
        Layout.preferredHeight: status === Loader.Ready ? implicitHeight : 160
        needed: header.choicesNeeded
        Component.onCompleted: load()
        onActiveChanged: load()
        active: header.choicesAllowed

        function load() {
            if (active && source == "") {
                setSource(Qt.resolvedUrl("RadarChoices.qml"), { home: header.home });
            }
        }
    }
}
