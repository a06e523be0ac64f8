import QtQuick
import QtQuick.Controls
import Mirelo

// A yes-or-no question over the whole window. Every way of closing it answers once: the
// confirming button yes, anything else (the other button, Escape, a press outside) no.
Dialog {
    id: dialog

    property string glyph: Icons.warning
    property color glyphColor: MireloApp.theme.error
    property string text
    property string rejectText: "Annuler"
    property string acceptText
    property bool confirmed: false

    signal answered(bool yes)

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(520, (parent ? parent.width : 0) - 48)
    modal: true
    topPadding: 16

    onAboutToShow: confirmed = false
    onClosed: answered(confirmed)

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
            objectName: "rejectButton"
            text: dialog.rejectText
            // Labels are shown as written, not in capitals.
            font.capitalization: Font.MixedCase
            flat: true
            onClicked: dialog.close()
        }
        Button {
            objectName: "acceptButton"
            text: dialog.acceptText
            font.capitalization: Font.MixedCase
            flat: true
            highlighted: true
            onClicked: {
                dialog.confirmed = true;
                dialog.close();
            }
        }
    }
}
