import QtQuick
import Mirelo

// A channel's round picture, or an account icon when it has none or it cannot be loaded.
Rectangle {
    id: avatar

    property string source
    property int size: 40
    // What lies around the circle, so that the picture looks cut round.
    property color backgroundColor: MireloApp.theme.screenBackground
    readonly property bool showsPicture: picture.status === Image.Ready

    implicitWidth: size
    implicitHeight: size
    radius: size / 2
    color: MireloApp.theme.surfaceContainerHighest

    Image {
        id: picture

        objectName: "channelAvatarPicture"
        anchors.fill: parent
        source: avatar.source
        fillMode: Image.PreserveAspectCrop
        asynchronous: true
        sourceSize.width: avatar.size * 2
        visible: avatar.showsPicture
    }
    RoundedCorners {
        anchors.fill: parent
        visible: avatar.showsPicture
        radius: avatar.size / 2
        color: avatar.backgroundColor
    }
    MaterialIcon {
        objectName: "channelAvatarIcon"
        anchors.centerIn: parent
        visible: !avatar.showsPicture
        text: Icons.accountCircle
        size: Math.round(avatar.size * 0.8)
        color: MireloApp.theme.onSurfaceVariant
    }
}
