import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Mirelo

// What a screen shows in place of its content: an icon, a title, a message and an action such
// as "Réessayer", each only when given. The screen places it and sets its width and spacing.
ColumnLayout {
    id: panel

    property string icon
    property int iconSize: 72
    property color iconColor: MireloApp.theme.onSurfaceVariant
    property real iconOpacity: 1
    property string title
    property int titleSize: 20
    property string message
    property color messageColor: MireloApp.theme.onSurfaceVariant
    property string actionText
    property string actionIcon: Icons.refresh
    // A button filled with the accent colour, for panels drawn over the video; otherwise the
    // standard raised button.
    property bool actionFilled: false

    signal actionTriggered()

    spacing: 10

    MaterialIcon {
        Layout.alignment: Qt.AlignHCenter
        visible: panel.icon !== ""
        text: panel.icon
        size: panel.iconSize
        color: panel.iconColor
        opacity: panel.iconOpacity
    }
    Text {
        objectName: "statusTitle"
        Layout.fillWidth: true
        visible: text !== ""
        text: panel.title
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        color: MireloApp.theme.onSurface
        font.pixelSize: panel.titleSize
        font.weight: Font.Bold
    }
    Text {
        objectName: "statusMessage"
        Layout.fillWidth: true
        visible: text !== ""
        text: panel.message
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        color: panel.messageColor
        font.pixelSize: 15
    }
    Button {
        id: action

        readonly property color contentColor: panel.actionFilled ? MireloApp.theme.onPrimary
                                                                 : Material.foreground

        objectName: "statusAction"
        Layout.alignment: Qt.AlignHCenter
        visible: panel.actionText !== ""
        highlighted: panel.actionFilled
        text: panel.actionText
        leftPadding: panel.actionFilled ? 20 : 16
        rightPadding: panel.actionFilled ? 20 : horizontalPadding
        contentItem: Row {
            spacing: 8

            MaterialIcon {
                anchors.verticalCenter: parent.verticalCenter
                text: panel.actionIcon
                size: panel.actionFilled ? 18 : 20
                color: action.contentColor
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: action.text
                color: action.contentColor
                font.pixelSize: 14
                font.weight: Font.Medium
            }
        }
        onClicked: panel.actionTriggered()
    }
}
