import QtQuick
import Mirelo

// A 16:9 thumbnail with rounded corners: a spinner while it loads, a broken-image icon when it
// cannot be loaded, and the duration in a badge at the bottom right. Rails and lists make many
// of them at once: plain items, the spinner made only when the picture is slow to come.
Rectangle {
    id: thumbnail

    property string source
    property string durationLabel
    property color backgroundColor
    // Decoded at about the drawn size: a hundred cards stay light in memory.
    property int decodedWidth: 480

    implicitHeight: width * 9 / 16
    color: MireloApp.theme.surfaceContainerHighest

    Image {
        id: picture

        objectName: "thumbnailImage"
        anchors.fill: parent
        source: thumbnail.source
        fillMode: Image.PreserveAspectCrop
        asynchronous: true
        sourceSize.width: thumbnail.decodedWidth
    }

    LateBusyIndicator {
        anchors.centerIn: parent
        width: 32
        height: 32
        running: picture.status === Image.Loading
    }

    MaterialIcon {
        objectName: "brokenImageIcon"
        anchors.centerIn: parent
        visible: picture.status === Image.Error || thumbnail.source === ""
        text: Icons.brokenImage
        size: 36
        color: MireloApp.theme.onSurfaceVariant
    }

    Rectangle {
        objectName: "durationBadge"
        visible: thumbnail.durationLabel !== ""
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 8
        width: badgeText.implicitWidth + 10
        height: badgeText.implicitHeight + 4
        radius: 4
        color: "#CC000000"

        Text {
            id: badgeText

            anchors.centerIn: parent
            text: thumbnail.durationLabel
            textFormat: Text.PlainText
            color: "white"
            font.pixelSize: 12
            font.weight: Font.DemiBold
        }
    }

    // Rounded corners: a border whose inner edge is the rounded thumbnail and whose outer edge
    // lies on what is around it, in that colour.
    Rectangle {
        readonly property int band: 6

        anchors.fill: parent
        anchors.margins: -band
        radius: 12 + band
        color: "transparent"
        border.width: band
        border.color: thumbnail.backgroundColor
    }
}
