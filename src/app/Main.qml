import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Mirelo

ApplicationWindow {
    id: window

    width: 1280
    height: 720
    visible: false
    title: MireloApp.title
    // The first thing drawn is the theme's own background, never a white window.
    color: MireloApp.theme.screenBackground

    Material.theme: MireloApp.dark ? Material.Dark : Material.Light
    Material.accent: MireloApp.theme.accent
    Material.primary: MireloApp.theme.primary
    Material.background: MireloApp.theme.screenBackground
    Material.foreground: MireloApp.theme.onSurface

    StackView {
        id: navigation

        objectName: "navigationStack"
        anchors.fill: parent
        initialItem: MainScreen {}
    }

    SnackMessageBar {
        objectName: "snackMessageBar"
        bottomInset: navigation.currentItem?.snackMessageInset ?? 0
    }
}
