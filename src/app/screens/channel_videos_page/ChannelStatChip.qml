import QtQuick
import QtQuick.Controls
import Mirelo

// One figure of the channel: an icon, its label, its value, an optional second line and an
// optional info mark that explains how it is counted.
Rectangle {
    id: chip

    property string icon
    property string label
    property string value
    property string secondLine
    property bool infoMark
    property string infoText

    objectName: "statChip"
    implicitWidth: row.implicitWidth + 24
    implicitHeight: row.implicitHeight + 16
    radius: 14
    color: MireloApp.theme.surfaceContainer
    border.width: 1
    border.color: MireloApp.theme.outlineVariant

    Row {
        id: row

        anchors.centerIn: parent
        spacing: 10

        MaterialIcon {
            anchors.verticalCenter: parent.verticalCenter
            text: chip.icon
            size: 22
            color: MireloApp.theme.primary
        }
        Column {
            anchors.verticalCenter: parent.verticalCenter

            Text {
                objectName: "chipLabel"
                text: chip.label
                color: MireloApp.theme.onSurfaceVariant
                font.pixelSize: 12
            }
            Text {
                objectName: "chipValue"
                text: chip.value
                color: MireloApp.theme.onSurface
                font.pixelSize: 16
                font.weight: Font.Bold
            }
            Text {
                objectName: "chipSecondLine"
                visible: text !== ""
                text: chip.secondLine
                color: MireloApp.theme.onSurfaceVariant
                font.pixelSize: 11
            }
        }
        MaterialIcon {
            objectName: "chipInfoMark"
            visible: chip.infoMark
            text: Icons.infoOutline
            size: 16
            color: MireloApp.theme.onSurfaceVariant

            HoverHandler {
                id: markHover
            }
            ToolTip.text: chip.infoText
            ToolTip.visible: markHover.hovered && chip.infoText !== ""
            ToolTip.delay: 300
        }
    }
}
