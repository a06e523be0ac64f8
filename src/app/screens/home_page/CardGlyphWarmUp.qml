import QtQuick

// The letters the Radar cards write, in each weight they use, drawn once into a one-pixel clip
// while the Radar searches: the render thread then makes their glyphs before the first feed,
// instead of growing its glyph textures in the frame that shows it.
Item {
    id: warmUp

    property color color

    width: 1
    height: 1
    clip: true

    Repeater {
        model: [Font.Normal, Font.DemiBold, Font.Bold]

        Text {
            required property int modelData

            text: "abcdefghijklmnopqrstuvwxyz ABCDEFGHIJKLMNOPQRSTUVWXYZ 0123456789 "
                  + "àâäçéèêëîïôöùûüÿœæ ÀÂÇÉÈÊËÎÏÔÖÙÛÜŒ ’'\"«»:;,.!?%•·-–—()[]/&+#@…"
            textFormat: Text.PlainText
            color: warmUp.color
            font.pixelSize: 12
            font.weight: modelData
        }
    }
}
