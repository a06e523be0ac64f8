import QtQuick
import QtQuick.Controls
import Mirelo

// What the Radar's cards draw and the first frame does not: a picture, the thumbnails' rounded
// corners, a spinner and the cards' text styles with the characters of their titles. Drawn
// hidden while the Radar searches, so that the render thread prepares their shaders and glyphs
// then, not in the frame of the first feed.
Item {
    id: warmUp

    readonly property string characters: "abcdefghijklmnopqrstuvwxyz ABCDEFGHIJKLMNOPQRSTUVWXYZ "
                                          + "0123456789 àâäçéèêëîïôöùûüÿœæÀÂÇÉÈÊÎÔÙÛ"
                                          + " .,;:!?’'\"«»()[]-–—…•%#&/+@"

    width: 320
    height: 326

    Image {
        width: 32
        height: 32
        source: "qrc:/icons/hicolor/32x32/mirelo.png"
    }
    RoundedCorners {
        width: 64
        height: 36
        color: MireloApp.theme.surfaceContainerLow
    }
    BusyIndicator {
        width: 32
        height: 32
    }
    ScoreBadge {
        score: 100
    }
    Column {
        Repeater {
            model: [
                { size: 15, weight: Font.Bold },
                { size: 13, weight: Font.Normal },
                { size: 12, weight: Font.Normal },
                { size: 12, weight: Font.DemiBold },
                { size: 12, weight: Font.Bold },
                { size: 11, weight: Font.Bold }
            ]

            Text {
                required property var modelData

                text: warmUp.characters
                color: MireloApp.theme.onSurface
                font.pixelSize: modelData.size
                font.weight: modelData.weight
            }
        }
    }
}
