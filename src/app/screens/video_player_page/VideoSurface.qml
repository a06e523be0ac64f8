import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Mirelo

// The black area the video is drawn in. Layers from the bottom: the video with its desktop
// controls, the loading overlay, the click area that plays and pauses, the flash of the last
// action, and after a failed load the panel that offers to try again. In full screen and in
// picture-in-picture the layers leave the page for a black cover over the whole window.
Rectangle {
    id: surface

    required property VideoPlayerPageState pageState
    readonly property VideoPlayerControlsState controls: pageState.controls
    property string thumbnailUrl

    readonly property bool failed: pageState.errorMessage !== ""
    readonly property bool compact: controls.isPictureInPicture
    readonly property bool detached: controls.isVideoFullscreen || controls.isPictureInPicture

    objectName: "videoSurface"
    color: "black"
    clip: true

    Binding {
        target: surface.controls
        property: "videoView"
        value: layers
    }

    Rectangle {
        id: windowCover

        objectName: "videoWindowCover"
        parent: surface.Window.contentItem
        anchors.fill: parent
        visible: surface.detached
        color: "black"
        z: 1000

        // Nothing of the page under the cover may be reached through it.
        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.AllButtons
            onWheel: wheel => wheel.accepted = true
        }
        RoundButton {
            objectName: "leavePipButton"
            anchors.top: parent.top
            anchors.right: parent.right
            anchors.margins: 8
            z: 1
            visible: surface.compact
            Material.background: Qt.rgba(0, 0, 0, 0.7)
            ToolTip.text: "Quitter le mode PiP"
            ToolTip.visible: hovered
            ToolTip.delay: 500
            contentItem: MaterialIcon {
                text: Icons.closeFullscreen
                size: 22
                color: "white"
            }
            onClicked: surface.controls.togglePictureInPicture()
        }
    }

    // Takes the video's keys, also when a failed load has hidden the video itself: Escape must
    // still leave full screen then.
    FocusScope {
        id: layers

        objectName: "videoLayers"
        parent: surface.detached ? windowCover : surface
        anchors.fill: parent
        Keys.onPressed: event => {
            event.accepted = surface.controls.handleVideoKey(event.key);
        }

        Item {
            id: videoView

            objectName: "videoView"
            anchors.fill: parent
            visible: !surface.failed

            MpvVideoItem {
                anchors.fill: parent
                player: surface.pageState.player
            }
            HoverHandler {
                onPointChanged: videoControls.reveal()
            }
            VideoControls {
                id: videoControls

                anchors.fill: parent
                controls: surface.controls
            }
        }

        Item {
            objectName: "loadingOverlay"
            anchors.fill: parent
            visible: surface.pageState.isLoading

            Image {
                anchors.fill: parent
                source: surface.thumbnailUrl
                fillMode: Image.PreserveAspectCrop
                asynchronous: true
            }
            Rectangle {
                anchors.fill: parent
                color: Qt.rgba(0, 0, 0, 0.54)
            }
            Column {
                anchors.centerIn: parent
                spacing: 14

                BusyIndicator {
                    anchors.horizontalCenter: parent.horizontalCenter
                    running: surface.pageState.isLoading
                    Material.accent: "white"
                }
                Text {
                    anchors.horizontalCenter: parent.horizontalCenter
                    visible: surface.pageState.isRestoringPosition
                    text: "Reprise de la lecture…"
                    color: "white"
                    font.pixelSize: 15
                }
            }
        }

        // Leaves the bottom bar of the controls and the edges of the seek bar to them.
        MouseArea {
            objectName: "videoGestureArea"
            anchors.fill: parent
            anchors.leftMargin: surface.compact ? 0 : 30
            anchors.rightMargin: surface.compact ? 0 : 30
            anchors.topMargin: surface.compact ? 0 : 18
            anchors.bottomMargin: surface.compact ? 0 : 64
            visible: !surface.pageState.isLoading && !surface.failed
            hoverEnabled: true
            onPositionChanged: videoControls.reveal()
            // A click counts once it is sure not to be the first half of a double click,
            // which does nothing.
            onClicked: singleClick.restart()
            onDoubleClicked: singleClick.stop()

            Timer {
                id: singleClick

                // Qt 6.4's linter sees Qt.styleHints as a plain QObject.
                interval: Qt.styleHints.mouseDoubleClickInterval // qmllint disable type
                onTriggered: surface.controls.videoClicked()
            }
        }

        Rectangle {
            objectName: "tapFeedback"
            anchors.centerIn: parent
            width: 72
            height: 72
            radius: 36
            visible: surface.controls.tapFeedbackIcon !== ""
            color: Qt.rgba(0, 0, 0, 0.54)

            MaterialIcon {
                anchors.centerIn: parent
                size: 42
                color: "white"
                text: ({
                        play: Icons.playArrow,
                        pause: Icons.pause,
                        replay10: Icons.replay10,
                        forward10: Icons.forward10,
                        volumeUp: Icons.volumeUp,
                        volumeDown: Icons.volumeDown,
                        volumeOff: Icons.volumeOff
                    })[surface.controls.tapFeedbackIcon] ?? ""
            }
        }

        StatusPanel {
            objectName: "failurePanel"
            anchors.centerIn: parent
            width: Math.min(parent.width - 48, 520)
            visible: surface.failed
            spacing: 14
            icon: Icons.error
            iconSize: 42
            iconColor: MireloApp.theme.error
            message: surface.pageState.errorMessage
            messageColor: "white"
            actionText: surface.pageState.canRetry ? "Réessayer" : ""
            actionFilled: true
            onActionTriggered: surface.pageState.retry()
        }
    }
}
