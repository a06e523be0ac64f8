import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Mirelo

// The screen that plays one video: the video surface, then the stream's quality and audio
// choices and what the stream currently is.
Rectangle {
    id: page

    // The chosen video in its JSON form (see VideoItem).
    property var video: ({})
    readonly property alias pageState: pageState

    objectName: "videoPlayerPage"
    color: MireloApp.theme.screenBackground

    VideoPlayerPageState {
        id: pageState

        objectName: "videoPlayerPageState"
        video: page.video
        onAudioTrackPickerReady: (options, selectedKey) => audioSheet.show(options, selectedKey)
    }

    PageHeader {
        id: header

        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        title: page.video.title || ""
        onBack: page.StackView.view.pop()
    }

    Flickable {
        objectName: "playerScroll"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: header.bottom
        anchors.bottom: parent.bottom
        anchors.topMargin: 8
        contentHeight: column.implicitHeight + 32
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: column

            width: Math.min(1200, parent.width - 32)
            x: (parent.width - width) / 2
            spacing: 16

            VideoSurface {
                Layout.fillWidth: true
                Layout.preferredHeight: width * 9 / 16
                pageState: pageState
                thumbnailUrl: page.video.thumbnailUrl || ""
            }
            Text {
                Layout.fillWidth: true
                text: page.video.title || ""
                color: MireloApp.theme.onSurface
                font.pixelSize: 20
                font.weight: Font.DemiBold
                wrapMode: Text.Wrap
            }
            QuickButtonsRow {
                Layout.fillWidth: true
                pageState: pageState
            }
            QualityRow {
                Layout.fillWidth: true
                pageState: pageState
            }
            AudioTrackRow {
                Layout.fillWidth: true
                pageState: pageState
            }
            SpeedPanel {
                Layout.fillWidth: true
                pageState: pageState
            }
            StreamInformationChips {
                Layout.fillWidth: true
                pageState: pageState
            }
        }
    }

    AudioTrackSheet {
        id: audioSheet

        onPicked: key => pageState.applyAudioTrackChoice(key)
    }
}
