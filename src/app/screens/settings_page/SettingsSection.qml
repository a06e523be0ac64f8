import QtQuick
import QtQuick.Layouts
import Mirelo

// A framed, rounded card of the settings page: the icon and the title in bold over its content.
Rectangle {
    id: section

    property string title
    property string icon
    default property alias content: body.data

    implicitHeight: column.implicitHeight + 32
    radius: 16
    color: MireloApp.theme.surfaceContainerLow
    border.color: MireloApp.theme.outlineVariant

    ColumnLayout {
        id: column

        x: 16
        y: 16
        width: section.width - 32
        spacing: 12

        RowLayout {
            spacing: 10

            MaterialIcon {
                text: section.icon
                color: MireloApp.theme.primary
                size: 22
            }
            Text {
                objectName: "sectionTitle"
                text: section.title
                color: MireloApp.theme.onSurface
                font.pixelSize: 17
                font.weight: Font.Bold
            }
        }
        ColumnLayout {
            id: body

            Layout.fillWidth: true
            spacing: 8
        }
    }
}
