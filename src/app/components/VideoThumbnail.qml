import QtQuick
import QtQuick.Controls
import Mirelo

// A 16:9 thumbnail with rounded corners: a spinner while it loads, a broken-image icon when it
// cannot be loaded, and the duration in a badge at the bottom right.
Rectangle {
    id: thumbnail

    property string source
    property string durationLabel
    property color backgroundColor

    implicitHeight: width * 9 / 16
    color: MireloApp.theme.surfaceContainerHighest

    Image {
        id: picture

        objectName: "thumbnailImage"
        anchors.fill: parent
        source: thumbnail.source
        fillMode: Image.PreserveAspectCrop
        asynchronous: true
        // Decoded at the drawn size: a hundred cards stay light in memory.
        sourceSize.width: 480
    }

    BusyIndicator {
        anchors.centerIn: parent
        width: 32
        height: 32
        running: picture.status === Image.Loading
        visible: running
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
            color: "white"
            font.pixelSize: 12
            font.weight: Font.DemiBold
        }
    }

    RoundedCorners {
        anchors.fill: parent
        color: thumbnail.backgroundColor
        radius: 12
    }
}
