import QtQuick
import QtQuick.Controls
import Mirelo

// A button with an icon before its label, in one of three weights: "filled" (the emphasised
// action), "outlined" or "text".
Button {
    id: button

    property string glyph
    property string kind: "outlined"

    readonly property color contentColor: !enabled ? MireloApp.theme.outline
                                          : kind === "filled" ? MireloApp.theme.onPrimary
                                          : MireloApp.theme.primary

    flat: true
    leftPadding: kind === "text" ? 12 : 20
    rightPadding: kind === "text" ? 12 : 20
    background: Rectangle {
        implicitHeight: 40
        radius: 20
        readonly property color primary: MireloApp.theme.primary
        readonly property color onSurface: MireloApp.theme.onSurface

        color: button.kind !== "filled"
               ? (button.hovered ? Qt.rgba(primary.r, primary.g, primary.b, 0.08) : "transparent")
               : button.enabled ? primary
               : Qt.rgba(onSurface.r, onSurface.g, onSurface.b, 0.12)
        border.width: button.kind === "outlined" ? 1 : 0
        border.color: button.enabled ? MireloApp.theme.outline : MireloApp.theme.outlineVariant
    }
    contentItem: Row {
        spacing: 8

        MaterialIcon {
            visible: button.glyph !== ""
            text: button.glyph
            size: 18
            color: button.contentColor
            anchors.verticalCenter: parent.verticalCenter
        }
        Text {
            text: button.text
            color: button.contentColor
            font.pixelSize: 14
            font.weight: Font.Medium
            anchors.verticalCenter: parent.verticalCenter
        }
    }
}
