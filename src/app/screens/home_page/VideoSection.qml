import QtQuick
import QtQuick.Layouts
import Mirelo

// A rail of library videos under its title and subtitle.
ColumnLayout {
    id: section

    property string title
    property string subtitle
    property HomeVideoRailModel model
    property bool wide

    signal openVideo(var video)

    spacing: 12
    visible: model && model.count > 0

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
            Layout.fillWidth: true
            text: section.subtitle
            color: MireloApp.theme.onSurfaceVariant
            font.pixelSize: 14
            wrapMode: Text.Wrap
        }
    }

    HorizontalVideoRail {
        Layout.fillWidth: true
        Layout.preferredHeight: section.wide ? 272 + 14 : 242
        wide: section.wide
        itemWidth: section.wide ? 290 : 235
        model: section.model
        delegate: HomeVideoCard {
            required video
            required progress
            required resumeText

            width: section.wide ? 290 : 235
            height: section.wide ? 272 : 242
            onTapped: section.openVideo(video)
        }
    }
}
