import QtQuick
import QtQuick.Layouts
import Mirelo

// The top of a dialog: its icon beside its title.
RowLayout {
    property string glyph
    property color glyphColor: MireloApp.theme.primary
    property string title

    spacing: 12

    MaterialIcon {
        text: parent.glyph
        color: parent.glyphColor
        size: 26
    }
    Text {
        objectName: "dialogTitle"
        Layout.fillWidth: true
        text: parent.title
        wrapMode: Text.Wrap
        color: MireloApp.theme.onSurface
        font.pixelSize: 20
        font.weight: Font.Bold
    }
}
