import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Mirelo

// The screen that plays one video: the video surface, then the video's details, the quick
// buttons, the quality, audio and speed choices, the favourite button and what the stream is.
Rectangle {
    id: page

    // The chosen video.
    property videoItem video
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
        title: page.video.title
        onBack: Navigator.back()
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
                thumbnailUrl: page.video.thumbnailUrl
            }
            Text {
                objectName: "videoTitle"
                Layout.fillWidth: true
                text: page.video.title
                color: MireloApp.theme.onSurface
                font.pixelSize: 22
                font.weight: Font.Bold
                wrapMode: Text.Wrap
            }
            PersonalFeedbackCard {
                Layout.fillWidth: true
                details: pageState.details
            }
            ChannelRow {
                Layout.fillWidth: true
                details: pageState.details
                author: page.video.author
            }
            ChannelStatistics {
                Layout.fillWidth: true
                details: pageState.details
            }
            DescriptionCard {
                Layout.fillWidth: true
                details: pageState.details
            }
            QuickButtonsRow {
                Layout.fillWidth: true
                controls: pageState.controls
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
                controls: pageState.controls
            }
            FavoriteButton {
                details: pageState.details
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

    Connections {
        target: pageState.details

        function onChannelScreenRequested(channel) {
            const screen = Navigator.openChannel(channel);
            screen.closed.connect(pageState.details.channelScreenClosed);
        }
    }

    CategoryEditorDialog {
        parent: Overlay.overlay
        details: pageState.details
        author: page.video.author
    }
}
