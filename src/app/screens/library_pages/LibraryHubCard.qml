import QtQuick
import QtQuick.Layouts
import Mirelo

// An entry card of the library tab: tinted icon, title, value and description; the whole card
// reacts to a tap.
Rectangle {
    id: card

    property string icon
    property string title
    property string value
    property string description

    signal tapped()

    radius: 20
    color: area.containsMouse ? MireloApp.theme.surfaceContainerHigh : MireloApp.theme.surfaceContainerLow
    border.width: 1
    border.color: MireloApp.theme.outlineVariant

    MouseArea {
        id: area

        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: card.tapped()
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 20
        spacing: 6

        Rectangle {
            implicitWidth: 48
            implicitHeight: 48
            radius: 14
            color: Qt.rgba(MireloApp.theme.accent.r, MireloApp.theme.accent.g, MireloApp.theme.accent.b, 0.14)

            MaterialIcon {
                anchors.centerIn: parent
                text: card.icon
                color: MireloApp.theme.accent
            }
        }
        Text {
            Layout.fillWidth: true
            Layout.topMargin: 6
            text: card.title
            color: MireloApp.theme.onSurface
            font.pixelSize: 17
            font.weight: Font.DemiBold
            elide: Text.ElideRight
            maximumLineCount: 1
        }
        Text {
            objectName: "hubCardValue"
            Layout.fillWidth: true
            text: card.value
            color: MireloApp.theme.onSurface
            font.pixelSize: 30
            font.weight: Font.Bold
            elide: Text.ElideRight
            maximumLineCount: 1
        }
        Text {
            objectName: "hubCardDescription"
            Layout.fillWidth: true
            Layout.fillHeight: true
            verticalAlignment: Text.AlignTop
            text: card.description
            color: MireloApp.theme.onSurfaceVariant
            font.pixelSize: 14
            wrapMode: Text.Wrap
            maximumLineCount: 3
            elide: Text.ElideRight
        }
    }
}
