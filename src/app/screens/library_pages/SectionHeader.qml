import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Mirelo

// A section title with its "Voir tout" button.
RowLayout {
    id: section

    property string title

    signal seeAll()

    Text {
        Layout.fillWidth: true
        text: section.title
        color: MireloApp.theme.onSurface
        font.pixelSize: 20
        font.weight: Font.Bold
    }
    Button {
        objectName: "seeAllButton"
        text: "Voir tout"
        // Labels are shown as written, not in capitals.
        font.capitalization: Font.MixedCase
        flat: true
        onClicked: section.seeAll()
    }
}
