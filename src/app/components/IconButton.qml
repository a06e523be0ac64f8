import QtQuick
import QtQuick.Controls
import Mirelo

// A round button showing one Material icon, with a tooltip.
ToolButton {
    id: button

    property string glyph
    property string tip
    property color iconColor: MireloApp.theme.onSurfaceVariant

    implicitWidth: 44
    implicitHeight: 44
    ToolTip.text: tip
    ToolTip.visible: hovered && tip !== ""
    ToolTip.delay: 500
    contentItem: MaterialIcon {
        text: button.glyph
        size: 22
        color: button.enabled ? button.iconColor : MireloApp.theme.outline
    }
}
