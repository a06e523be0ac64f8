import QtQuick
import Mirelo

// Jumps of ten seconds, back to the start and the small always-on-top window.
Flow {
    id: row

    required property VideoPlayerPageState pageState

    spacing: 8

    OutlinedActionButton {
        objectName: "seekBackButton"
        enabled: !row.pageState.isLoading
        glyph: "\ue059"
        text: "-10 s"
        onClicked: row.pageState.seekRelative(-10)
    }
    OutlinedActionButton {
        objectName: "seekForwardButton"
        enabled: !row.pageState.isLoading
        glyph: "\ue056"
        text: "+10 s"
        onClicked: row.pageState.seekRelative(10)
    }
    OutlinedActionButton {
        objectName: "restartButton"
        enabled: !row.pageState.isLoading
        glyph: "\ue042"
        text: "Recommencer"
        onClicked: row.pageState.restartVideo()
    }
    OutlinedActionButton {
        objectName: "pictureInPictureButton"
        enabled: !row.pageState.isLoading
        glyph: "\ue911"
        text: row.pageState.isPictureInPicture ? "Quitter PiP" : "Picture-in-Picture"
        onClicked: row.pageState.togglePictureInPicture()
    }
}
