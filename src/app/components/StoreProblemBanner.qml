import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Mirelo

// Across the top of the window while the local store cannot keep the person's changes: the
// lasting message of StoreProblemService, until the person closes it.
Rectangle {
    id: banner

    objectName: "storeProblemBanner"
    visible: StoreProblemService.storeProblem !== ""
    implicitHeight: visible ? Math.max(48, content.implicitHeight + 16) : 0
    color: MireloApp.theme.errorContainer

    Accessible.role: Accessible.AlertMessage
    Accessible.name: StoreProblemService.storeProblem

    RowLayout {
        id: content

        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        anchors.leftMargin: 16
        anchors.rightMargin: 4
        spacing: 12

        MaterialIcon {
            text: "\ue001"
            size: 22
            color: MireloApp.theme.onErrorContainer
        }

        Text {
            objectName: "storeProblemText"
            Layout.fillWidth: true
            text: StoreProblemService.storeProblem
            color: MireloApp.theme.onErrorContainer
            font.pixelSize: 14
            wrapMode: Text.Wrap
        }

        IconButton {
            objectName: "storeProblemClose"
            glyph: "\ue5cd"
            tip: "Fermer"
            iconColor: MireloApp.theme.onErrorContainer
            Accessible.name: "Fermer"
            onClicked: StoreProblemService.dismiss()
        }
    }
}
