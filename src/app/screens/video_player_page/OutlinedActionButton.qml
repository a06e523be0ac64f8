import QtQuick
import QtQuick.Controls
import Mirelo

// An outlined button with an icon before its label.
Button {
    id: button

    property string glyph

    flat: true
    leftPadding: 16
    rightPadding: 16
    readonly property color contentColor: enabled ? MireloApp.theme.primary
                                                  : MireloApp.theme.outline
    background: Rectangle {
        implicitHeight: 40
        radius: 20
        color: "transparent"
        border.width: 1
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
