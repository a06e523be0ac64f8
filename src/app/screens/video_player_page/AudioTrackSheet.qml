import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Mirelo

// The modal sheet that lists the audio tracks; picking one closes it with the track's key.
Drawer {
    id: sheet

    property var options: []
    property string selectedKey

    signal picked(string key)

    function show(trackOptions, key) {
        options = trackOptions;
        selectedKey = key;
        open();
    }

    objectName: "audioTrackSheet"
    edge: Qt.BottomEdge
    modal: true
    width: parent ? parent.width : 0
    height: Math.min(content.implicitHeight + 32, (parent ? parent.height : 0) * 0.7)
    background: Rectangle {
        color: MireloApp.theme.surfaceContainerLow
        radius: 28

        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: parent.radius
            color: parent.color
        }
    }

    ColumnLayout {
        id: content

        anchors.fill: parent
        anchors.margins: 16
        spacing: 4

        Text {
            Layout.leftMargin: 8
            Layout.bottomMargin: 8
            text: "Piste audio"
            color: MireloApp.theme.onSurface
            font.pixelSize: 20
            font.weight: Font.DemiBold
        }
        Repeater {
            model: sheet.options

            RadioDelegate {
                required property var modelData

                Layout.fillWidth: true
                text: modelData.label
                checked: modelData.key === sheet.selectedKey
                contentItem: Column {
                    leftPadding: 8
                    spacing: 2

                    Text {
                        text: modelData.label
                        color: MireloApp.theme.onSurface
                        font.pixelSize: 15
                    }
                    Text {
                        visible: text !== ""
                        text: modelData.subtitle || ""
                        color: MireloApp.theme.onSurfaceVariant
                        font.pixelSize: 13
                    }
                }
                onClicked: {
                    sheet.close();
                    sheet.picked(modelData.key);
                }
            }
        }
    }
}
