import QtQuick
import Mirelo

// The channels screen: for now its title and a way back.
Rectangle {
    id: page

    objectName: "channelsPage"
    color: MireloApp.theme.screenBackground

    PageHeader {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        title: "Chaînes"
        onBack: Navigator.back()
    }
}
