import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Mirelo

// The header row of a screen opened above the main screen: a back button, the title in a large
// style and, on the right, whatever the screen adds.
RowLayout {
    id: header

    property string title
    property bool canGoBack: true
    default property alias actions: trailing.data

    signal back()

    spacing: 8

    IconButton {
        objectName: "backButton"
        Layout.leftMargin: 8
        Layout.topMargin: 8
        visible: header.canGoBack
        glyph: Icons.arrowBack
        tip: "Retour"
        onClicked: header.back()
    }

    Text {
        objectName: "pageTitle"
        Layout.fillWidth: true
        Layout.leftMargin: header.canGoBack ? 0 : 24
        Layout.topMargin: 8
        text: header.title
        color: MireloApp.theme.onSurface
        font.pixelSize: 26
        font.weight: Font.Bold
        elide: Text.ElideRight
        maximumLineCount: 1
    }

    Row {
        id: trailing

        Layout.rightMargin: 8
        Layout.topMargin: 8
    }
}
