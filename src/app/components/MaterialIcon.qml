import QtQuick

// One glyph of the Material Icons font, given by its name in Icons (Icons.playArrow).
Text {
    property int size: 24

    font.family: "Material Icons"
    font.pixelSize: size
    width: size
    height: size
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
}
