import QtQuick
import Mirelo

// A tab whose screen is not built yet: its title and nothing more.
Item {
    property alias title: heading.text

    Text {
        id: heading

        objectName: "tabTitle"
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.margins: 24
        color: MireloApp.theme.onSurface
        font.pixelSize: 28
        font.weight: Font.DemiBold
    }
}
