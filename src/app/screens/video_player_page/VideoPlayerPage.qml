import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Mirelo

// The screen a chosen video opens: for now its title and a way back.
Rectangle {
    id: page

    // {id, title, author, thumbnailUrl, durationLabel}
    property var video: ({})

    objectName: "videoPlayerPage"
    color: MireloApp.theme.screenBackground

    PageHeader {
        id: header

        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        title: page.video.title || ""
        onBack: page.StackView.view.pop()
    }
}
