import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Mirelo

// The desktop controls drawn over the video: a seek bar and a bar of buttons at the bottom.
// They hide 3 s after the pointer last moved over the video and come back with it.
Item {
    id: videoControls

    required property VideoPlayerControlsState controls
    readonly property MediaPlayer player: controls.player
    property bool shown: true

    // The pointer moved over the video.
    function reveal() {
        shown = true;
        hideTimer.restart();
    }

    objectName: "videoControls"
    opacity: shown ? 1 : 0
    visible: opacity > 0

    Behavior on opacity {
        NumberAnimation { duration: 150 }
    }

    Timer {
        id: hideTimer

        interval: 3000
        running: true
        onTriggered: videoControls.shown = bar.hovered
    }

    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: bar.height + 32
        gradient: Gradient {
            GradientStop { position: 0; color: "transparent" }
            GradientStop { position: 1; color: Qt.rgba(0, 0, 0, 0.6) }
        }
    }

    ColumnLayout {
        id: bar

        readonly property bool hovered: barHover.hovered || seekBar.pressed || volumeSlider.pressed

        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        anchors.bottomMargin: 4
        spacing: 0

        HoverHandler {
            id: barHover
        }
        Slider {
            id: seekBar

            objectName: "seekBar"
            Layout.fillWidth: true
            from: 0
            // Qt 6.4's linter knows no qint64 (qlonglong) property type.
            to: Math.max(1, videoControls.player.duration) // qmllint disable type
            value: pressed ? value : videoControls.player.position // qmllint disable type
            implicitHeight: 20
            topPadding: 0
            bottomPadding: 0
            onMoved: videoControls.controls.seekTo(value)
            background: Item {
                x: seekBar.leftPadding
                y: seekBar.topPadding + seekBar.availableHeight / 2 - height / 2
                width: seekBar.availableWidth
                height: 4

                Rectangle {
                    anchors.fill: parent
                    radius: 2
                    color: Qt.rgba(1, 1, 1, 0.3)
                }
                Rectangle {
                    objectName: "seekBarPosition"
                    width: seekBar.visualPosition * parent.width
                    height: parent.height
                    radius: 2
                    color: "#FF0000"
                }
            }
            handle: Rectangle {
                x: seekBar.leftPadding + seekBar.visualPosition * seekBar.availableWidth - width / 2
                y: seekBar.topPadding + seekBar.availableHeight / 2 - height / 2
                width: 14
                height: 14
                radius: 7
                color: "#FF0000"
            }
        }
        // 20 + 40 + 4: the bottom 64 pixels of the video, which the click area leaves free.
        RowLayout {
            Layout.fillWidth: true
            Layout.preferredHeight: 40
            spacing: 2

            IconButton {
                objectName: "previousButton"
                // A page plays one video: going back means its start.
                glyph: Icons.skipPrevious
                iconColor: "white"
                implicitWidth: 40
                implicitHeight: 40
                onClicked: videoControls.controls.seekTo(0)
            }
            IconButton {
                objectName: "playPauseButton"
                glyph: videoControls.player.playing ? Icons.pause : Icons.playArrow
                iconColor: "white"
                implicitWidth: 40
                implicitHeight: 40
                onClicked: videoControls.controls.togglePlayPause()
            }
            IconButton {
                objectName: "nextButton"
                glyph: Icons.skipNext
                iconColor: "white"
                implicitWidth: 40
                implicitHeight: 40
                // A page plays one video: there is nothing after it.
                enabled: false
            }
            IconButton {
                objectName: "volumeButton"
                glyph: videoControls.player.volume === 0 ? Icons.volumeOff
                                                    : videoControls.player.volume < 50 ? Icons.volumeDown
                                                                                  : Icons.volumeUp
                iconColor: "white"
                implicitWidth: 40
                implicitHeight: 40
                onClicked: videoControls.player.volume = videoControls.player.volume === 0 ? 100 : 0
            }
            Slider {
                id: volumeSlider

                objectName: "volumeSlider"
                Layout.preferredWidth: 90
                Layout.preferredHeight: 40
                from: 0
                to: 100
                value: videoControls.player.volume
                onMoved: videoControls.player.volume = value
            }
            Text {
                objectName: "positionText"
                Layout.leftMargin: 8
                text: videoControls.controls.formatDuration(videoControls.player.position) + " / " // qmllint disable type
                      + videoControls.controls.formatDuration(videoControls.player.duration)
                color: "white"
                font.pixelSize: 13
            }
            Item {
                Layout.fillWidth: true
            }
            IconButton {
                objectName: "fullscreenButton"
                // The small always-on-top window has no full screen of its own.
                visible: !videoControls.controls.isPictureInPicture
                glyph: videoControls.controls.isVideoFullscreen ? Icons.fullscreenExit : Icons.fullscreen
                iconColor: "white"
                implicitWidth: 40
                implicitHeight: 40
                onClicked: videoControls.controls.toggleFullscreen()
            }
        }
    }
}
