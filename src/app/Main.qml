import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Mirelo

ApplicationWindow {
    id: window

    // In logical units: the platform scales them by the screen's own factor.
    x: 10
    y: 10
    width: 1280
    height: 720
    visible: false
    // Set once the first frame is on screen; what it does not show is built afterwards.
    property bool firstFrameShown: false

    title: MireloApp.title
    // The first thing drawn is the theme's own background, never a white window.
    color: MireloApp.theme.screenBackground

    Material.theme: MireloApp.dark ? Material.Dark : Material.Light
    Material.accent: MireloApp.theme.accent
    Material.primary: MireloApp.theme.primary
    Material.background: MireloApp.theme.screenBackground
    Material.foreground: MireloApp.theme.onSurface

    // Says, until closed, that the person's changes cannot be kept.
    header: StoreProblemBanner {}

    StackView {
        id: navigation

        objectName: "navigationStack"
        anchors.fill: parent
        initialItem: MainScreen {
            backgroundBuildAllowed: window.firstFrameShown
        }
    }

    Connections {
        target: window
        enabled: !window.firstFrameShown

        function onFrameSwapped() {
            window.firstFrameShown = true;
        }
    }

    // Opens `video` in the player above the main screen, closing any screen opened before
    // (mirelo --play VIDEO_ID). Before the first frame the page comes without a transition, so
    // that it is the first thing drawn.
    function openVideo(video) {
        navigation.pop(null);
        Navigator.openVideo(video, window.firstFrameShown ? StackView.PushTransition
                                                          : StackView.Immediate);
    }

    // Hidden until the first message: built after the first frame.
    Loader {
        active: window.firstFrameShown
        asynchronous: true
        source: "components/SnackMessageBar.qml"
        onLoaded: item.bottomInset = Qt.binding(() => navigation.currentItem?.snackMessageInset ?? 0)
    }
}
