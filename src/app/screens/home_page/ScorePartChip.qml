import QtQuick

// One part of a Radar score: "{label} +{value}" in green, "{label} {value}" in red below zero.
Rectangle {
    id: chip

    property string label
    property int value
    readonly property color tint: value >= 0 ? "#2E9D6A" : "#D93A32"

    implicitWidth: partText.implicitWidth + 24
    implicitHeight: 32
    radius: 8
    color: Qt.rgba(tint.r, tint.g, tint.b, 0.14)
    border.width: 1
    border.color: Qt.rgba(tint.r, tint.g, tint.b, 0.5)

    Text {
        id: partText

        objectName: "scorePartText"
        anchors.centerIn: parent
        text: chip.value >= 0 ? chip.label + " +" + chip.value : chip.label + " " + chip.value
        color: chip.tint
        font.pixelSize: 13
        font.weight: Font.DemiBold
    }
}
