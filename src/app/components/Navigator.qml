pragma Singleton

import QtQuick
import QtQuick.Controls

// Opens the screens that go above the main screen, each known here by name, on the one
// navigation stack the main screen is the root of; closing a screen goes back to the one under
// it with its state intact.
QtObject {
    // The stack the main screen is the first screen of; set by the main screen.
    property StackView stack: null
    readonly property var screens: ({
        player: Qt.resolvedUrl("../screens/video_player_page/VideoPlayerPage.qml"),
        channel: Qt.resolvedUrl("../screens/channel_videos_page/ChannelVideosPage.qml"),
        channels: Qt.resolvedUrl("../screens/channels_page/ChannelsPage.qml"),
        history: Qt.resolvedUrl("../screens/library_pages/HistoryPage.qml"),
        favorites: Qt.resolvedUrl("../screens/library_pages/FavoritesPage.qml")
    })
    // Screens whose types were read ahead of their first opening, by name.
    property var preloaded: ({})

    // Opens the screen `name` with its initial `properties`, by the stack's `operation` (its
    // transition unless told); gives the screen.
    function openScreen(name, properties, operation) {
        return stack.push(screens[name], properties ?? {}, operation ?? StackView.PushTransition);
    }

    // Every list opens a video this way.
    function openVideo(video, operation) {
        return openScreen("player", { video: video }, operation);
    }

    // `channel` as {"channelId", "title", "thumbnailUrl"}.
    function openChannel(channel) {
        return openScreen("channel", { channel: channel });
    }

    function back() {
        stack.pop();
    }

    // Reads the types of the screen `name` in the background, so that its first opening does
    // not wait for them.
    function preload(name) {
        if (!preloaded[name]) {
            preloaded[name] = Qt.createComponent(screens[name], Component.Asynchronous);
        }
    }
}
