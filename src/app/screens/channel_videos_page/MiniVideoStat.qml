import QtQuick
import Mirelo

// One small figure of a video card: an icon and its text.
Row {
    id: stat

    property string icon
    property string text

    objectName: "miniVideoStat"
    spacing: 4

    MaterialIcon {
        anchors.verticalCenter: parent.verticalCenter
        text: stat.icon
        size: 15
        color: MireloApp.theme.onSurfaceVariant
    }
    Text {
        objectName: "miniVideoStatText"
        anchors.verticalCenter: parent.verticalCenter
        text: stat.text
        color: MireloApp.theme.onSurfaceVariant
        font.pixelSize: 12
    }
}
