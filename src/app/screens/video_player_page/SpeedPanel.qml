import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Mirelo

// The playback speed, from 0.50x to 2.00x in steps of 0.05.
ColumnLayout {
    id: panel

    required property VideoPlayerControlsState controls
    readonly property real shownRate: Math.min(2, Math.max(0.5, controls.playbackRate))
    readonly property var presets: [0.5, 1.0, 1.5, 2.0]

    function rateText(rate) {
        return rate.toFixed(2) + "x";
    }

    objectName: "speedPanel"
    enabled: !controls.isLoading
    spacing: 6

    RowLayout {
        Layout.fillWidth: true

        Text {
            text: "Vitesse"
            color: MireloApp.theme.onSurface
            font.pixelSize: 15
            font.weight: Font.Medium
        }
        Item {
            Layout.fillWidth: true
        }
        Rectangle {
            objectName: "rateBadge"
            implicitWidth: badgeText.implicitWidth + 20
            implicitHeight: 26
            radius: 13
            color: MireloApp.theme.primaryContainer

            Text {
                id: badgeText

                objectName: "rateBadgeText"
                anchors.centerIn: parent
                text: panel.rateText(panel.controls.playbackRate)
                color: MireloApp.theme.onPrimaryContainer
                font.pixelSize: 13
                font.weight: Font.DemiBold
            }
        }
    }
    RowLayout {
        Layout.fillWidth: true
        spacing: 4

        IconButton {
            objectName: "slowerButton"
            glyph: Icons.remove
            tip: "Ralentir de 0,05x"
            onClicked: panel.controls.adjustPlaybackRate(-0.05)
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 0

            Slider {
                id: slider

                objectName: "speedSlider"
                Layout.fillWidth: true
                from: 0.5
                to: 2.0
                stepSize: 0.05
                snapMode: Slider.SnapAlways
                value: panel.shownRate
                onMoved: panel.controls.dragPlaybackRate(value)

                ToolTip {
                    parent: slider.handle
                    visible: slider.pressed
                    text: panel.rateText(panel.shownRate)
                }
            }
            Item {
                Layout.fillWidth: true
                implicitHeight: 16

                Repeater {
                    model: panel.presets

                    Text {
                        required property real modelData
                        required property int index

                        // Under the slider's own track, from its first to its last position.
                        readonly property real trackStart: slider.leftPadding + slider.handle.width / 2
                        readonly property real trackLength: slider.availableWidth - slider.handle.width

                        x: trackStart + trackLength * index / 3 - width / 2
                        text: panel.rateText(modelData)
                        color: MireloApp.theme.onSurfaceVariant
                        font.pixelSize: 11
                    }
                }
            }
        }
        IconButton {
            objectName: "fasterButton"
            glyph: Icons.add
            tip: "Accélérer de 0,05x"
            onClicked: panel.controls.adjustPlaybackRate(0.05)
        }
    }
    Flow {
        Layout.fillWidth: true
        spacing: 8

        Repeater {
            model: panel.presets

            OutlinedActionButton {
                required property real modelData

                objectName: "ratePreset" + panel.rateText(modelData)
                text: panel.rateText(modelData)
                onClicked: panel.controls.setPlaybackRate(modelData)
            }
        }
    }
}
