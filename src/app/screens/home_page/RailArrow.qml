import QtQuick
import QtQuick.Controls
import Mirelo

// A round button over the end of a rail that scrolls it by a screen.
RoundButton {
    id: arrow

    property string glyph

    width: 44
    height: 44
    background: Rectangle {
        radius: width / 2
        color: MireloApp.theme.surfaceContainerHighest
        border.width: 1
        border.color: MireloApp.theme.outlineVariant
        opacity: arrow.hovered ? 1 : 0.92
    }
    contentItem: MaterialIcon {
        text: arrow.glyph
        size: 26
        color: MireloApp.theme.onSurface
    }
}
