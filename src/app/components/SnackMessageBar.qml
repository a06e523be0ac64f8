import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Mirelo

// The snack message of the whole window, drawn over every screen at the bottom centre: the
// current text of the snack message service and, when one is offered, its action.
Rectangle {
    id: bar

    // Room kept free under the bar, such as a bottom navigation bar.
    property real bottomInset: 0
    property real slide: 0

    readonly property int transitionMilliseconds: 150
    readonly property SnackMessageService snacks: AppServices.snacks

    objectName: "snackMessageBar"
    // Placed in the window, whatever holds the bar.
    width: Math.min(560, Window.width - 32)
    height: Math.max(48, content.implicitHeight)
    x: (Window.width - width) / 2
    y: Window.height - bottomInset - 16 - height + slide
    radius: 4
    color: MireloApp.theme.inverseSurface
    opacity: 0
    visible: opacity > 0

    Accessible.role: Accessible.AlertMessage
    Accessible.name: bar.snacks.text

    // Each new message enters afresh, even one equal to the message it replaces.
    Connections {
        target: bar.snacks

        function onMessageChanged() {
            if (bar.snacks.visible) {
                exit.stop();
                entrance.restart();
            } else {
                entrance.stop();
                exit.restart();
            }
        }
    }

    Component.onCompleted: {
        if (bar.snacks.visible) {
            entrance.start();
        }
    }

    ParallelAnimation {
        id: entrance

        NumberAnimation {
            target: bar
            property: "opacity"
            from: 0
            to: 1
            duration: bar.transitionMilliseconds
            easing.type: Easing.OutCubic
        }
        NumberAnimation {
            target: bar
            property: "slide"
            from: 16
            to: 0
            duration: bar.transitionMilliseconds
            easing.type: Easing.OutCubic
        }
    }

    NumberAnimation {
        id: exit

        target: bar
        property: "opacity"
        to: 0
        duration: bar.transitionMilliseconds
        easing.type: Easing.InCubic
    }

    // Clicks on the bar never reach the screen beneath it.
    MouseArea {
        anchors.fill: parent
    }

    RowLayout {
        id: content

        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        anchors.leftMargin: 16
        anchors.rightMargin: action.visible ? 8 : 16
        spacing: 8

        Text {
            objectName: "snackMessageText"
            Layout.fillWidth: true
            Layout.topMargin: 14
            Layout.bottomMargin: 14
            text: bar.snacks.text
            color: MireloApp.theme.onInverseSurface
            font.pixelSize: 14
            wrapMode: Text.Wrap
        }

        Button {
            id: action

            objectName: "snackMessageAction"
            visible: bar.snacks.actionLabel !== ""
            flat: true
            contentItem: Text {
                text: bar.snacks.actionLabel
                color: MireloApp.theme.inversePrimary
                font.pixelSize: 14
                font.weight: Font.Medium
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
            onClicked: bar.snacks.triggerAction()
        }
    }
}
