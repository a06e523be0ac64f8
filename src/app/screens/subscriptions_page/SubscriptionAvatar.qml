import QtQuick
import Mirelo

// A round picture, or an icon on a round background while there is none (no address, not
// loaded yet, or not loadable).
Rectangle {
    id: avatar

    property string source
    property string fallbackIcon: Icons.accountCircle
    readonly property bool showsPicture: picture.status === Image.Ready
    // What lies around the avatar, painted over the picture's corners to round it.
    property color backdrop: MireloApp.theme.screenBackground

    radius: width / 2
    color: MireloApp.theme.surfaceContainerHighest

    MaterialIcon {
        anchors.centerIn: parent
        visible: !avatar.showsPicture
        text: avatar.fallbackIcon
        size: Math.round(avatar.width * 0.6)
        color: MireloApp.theme.onSurfaceVariant
    }
    Image {
        id: picture

        objectName: "avatarPicture"
        anchors.fill: parent
        source: avatar.source
        fillMode: Image.PreserveAspectCrop
        asynchronous: true
        sourceSize.width: avatar.width * 2
        visible: avatar.showsPicture
    }
    RoundedCorners {
        anchors.fill: parent
        visible: avatar.showsPicture
        radius: avatar.radius
        color: avatar.backdrop
    }
}
