import QtQuick
import QtQuick.Layouts
import Mirelo

// A Radar rail under its heading: the icon in a square tinted with the rail's accent, the title
// and the subtitle.
ColumnLayout {
    id: section

    property string title
    property string subtitle
    property string icon
    property color accent
    property RadarRailModel model
    property bool wide
    // Whether the rail may make its cards now; once made, they stay.
    property bool cardsWanted: true
    property bool cardsAllowed: cardsWanted
    // Whether the layout has placed the rail since it was shown: until then, its y is where it
    // was before.
    property bool placed: false
    // Where the cards start in the section.
    readonly property real cardsTop: cardRail.y

    signal openVideo(var video)
    signal whyRequested(var video, int score, var reasons, var scoreParts)
    signal optionsRequested(Item button, var video, int score, var reasons, var scoreParts)

    spacing: 12
    visible: model && model.count > 0
    onCardsWantedChanged: if (cardsWanted) cardsAllowed = true
    onVisibleChanged: placed = false
    onYChanged: if (visible) placed = true

    RowLayout {
        Layout.fillWidth: true
        spacing: 12

        Rectangle {
            Layout.preferredWidth: 40
            Layout.preferredHeight: 40
            radius: 12
            color: Qt.rgba(section.accent.r, section.accent.g, section.accent.b, 0.16)

            MaterialIcon {
                anchors.centerIn: parent
                text: section.icon
                size: 22
                color: section.accent
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2

            Text {
                objectName: "sectionTitle"
                Layout.fillWidth: true
                text: section.title
                color: MireloApp.theme.onSurface
                font.pixelSize: 20
                font.weight: Font.Bold
                elide: Text.ElideRight
            }
            Text {
                objectName: "sectionSubtitle"
                Layout.fillWidth: true
                text: section.subtitle
                color: MireloApp.theme.onSurfaceVariant
                font.pixelSize: 14
                wrapMode: Text.Wrap
            }
        }
    }

    HorizontalVideoRail {
        id: cardRail

        Layout.fillWidth: true
        Layout.preferredHeight: section.wide ? 326 + 14 : 292
        wide: section.wide
        itemWidth: section.wide ? 320 : 250
        model: section.cardsAllowed ? section.model : null
        delegate: RadarVideoCard {
            required property int index
            required video
            required score
            required firstReason
            required isNewChannel
            required descriptionLine
            required metadataLine
            required metadataLoading

            width: section.wide ? 320 : 250
            height: section.wide ? 326 : 292
            accent: section.accent
            onTapped: section.openVideo(video)
            onWhyRequested: section.whyRequested(video, score, section.model.reasonsAt(index),
                                                 section.model.scorePartsAt(index))
            onOptionsRequested: button => section.optionsRequested(
                                    button, video, score, section.model.reasonsAt(index),
                                    section.model.scorePartsAt(index))
        }
    }
}
