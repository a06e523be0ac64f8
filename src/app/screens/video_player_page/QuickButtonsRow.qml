import QtQuick
import Mirelo

// Jumps of ten seconds, back to the start and the small always-on-top window.
Flow {
    id: row

    required property VideoPlayerControlsState controls

    spacing: 8

    OutlinedActionButton {
        objectName: "seekBackButton"
        enabled: !row.controls.isLoading
        glyph: Icons.replay10
        text: "-10 s"
        onClicked: row.controls.seekRelative(-10)
    }
    OutlinedActionButton {
        objectName: "seekForwardButton"
        enabled: !row.controls.isLoading
        glyph: Icons.forward10
        text: "+10 s"
        onClicked: row.controls.seekRelative(10)
    }
    OutlinedActionButton {
        objectName: "restartButton"
        enabled: !row.controls.isLoading
        glyph: Icons.replay
        text: "Recommencer"
        onClicked: row.controls.restartVideo()
    }
    OutlinedActionButton {
        objectName: "pictureInPictureButton"
        enabled: !row.controls.isLoading
        glyph: Icons.pictureInPicture
        text: row.controls.isPictureInPicture ? "Quitter PiP" : "Picture-in-Picture"
        onClicked: row.controls.togglePictureInPicture()
    }
}
