import QtQuick
import QtQuick.Controls
import Mirelo

// A Material choice chip: its label, with a check mark while it is the one chosen.
AbstractButton {
    id: chip

    property bool selected: false

    implicitHeight: 36
    implicitWidth: contentItem.implicitWidth
    hoverEnabled: true
    opacity: enabled ? 1 : 0.45

    background: Rectangle {
        radius: 8
        color: chip.selected ? MireloApp.theme.secondaryContainer
                             : chip.hovered ? MireloApp.theme.surfaceContainerHigh : "transparent"
        border.width: chip.selected ? 0 : 1
        border.color: MireloApp.theme.outlineVariant
    }

    contentItem: Row {
        spacing: 6
        leftPadding: 14
        rightPadding: 14

        MaterialIcon {
            anchors.verticalCenter: parent.verticalCenter
            visible: chip.selected
            text: Icons.check
            size: 18
            color: MireloApp.theme.onSecondaryContainer
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: chip.text
            color: chip.selected ? MireloApp.theme.onSecondaryContainer : MireloApp.theme.onSurfaceVariant
            font.pixelSize: 14
            font.weight: Font.Medium
        }
    }
}
