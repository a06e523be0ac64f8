import QtQuick
import QtQuick.Controls
import Mirelo

// A message over the whole window with one button that closes it: an outcome or an error.
Dialog {
    id: dialog

    property string glyph: Icons.infoOutline
    property color glyphColor: MireloApp.theme.primary
    property string text
    property string buttonText: "OK"

    // Shows `text` under `title`.
    function show(title, text) {
        dialog.title = title;
        dialog.text = text;
        open();
    }

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(520, (parent ? parent.width : 0) - 48)
    modal: true
    topPadding: 16

    header: Item {
        implicitHeight: heading.implicitHeight + 24

        DialogHeading {
            id: heading

            x: 24
            y: 24
            width: parent.width - 48
            glyph: dialog.glyph
            glyphColor: dialog.glyphColor
            title: dialog.title
        }
    }

    Label {
        objectName: "dialogText"
        width: parent.width
        wrapMode: Text.Wrap
        text: dialog.text
        color: MireloApp.theme.onSurfaceVariant
        font.pixelSize: 14
        lineHeight: 1.15
    }

    footer: DialogButtonBox {
        Button {
            objectName: "closeButton"
            text: dialog.buttonText
            font.capitalization: Font.MixedCase
            flat: true
            highlighted: true
            onClicked: dialog.close()
        }
    }
}
