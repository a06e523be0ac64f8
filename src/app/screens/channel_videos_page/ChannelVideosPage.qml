import QtQuick
import QtQuick.Controls
import Mirelo

// The screen of one channel: for now its name and a way back.
Rectangle {
    id: page

    property subscriptionChannel channel

    // The screen has left the navigation stack.
    signal closed()

    objectName: "channelVideosPage"
    color: MireloApp.theme.screenBackground

    StackView.onRemoved: closed()

    PageHeader {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        title: page.channel.title
        onBack: Navigator.back()
    }
}
