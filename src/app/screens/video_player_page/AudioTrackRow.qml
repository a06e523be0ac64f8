import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Mirelo

// The audio track of the video: the button lists the tracks on offer.
RowLayout {
    id: row

    required property VideoPlayerPageState pageState
    readonly property bool discovering: pageState.isDiscoveringAudioTracks

    spacing: 16

    Text {
        text: "Piste audio"
        color: MireloApp.theme.onSurface
        font.pixelSize: 15
        font.weight: Font.Medium
    }
    Button {
        objectName: "audioTrackButton"
        flat: true
        enabled: !row.pageState.isLoading && !row.discovering
        leftPadding: 16
        rightPadding: 16
        background: Rectangle {
            implicitHeight: 40
            radius: 20
            color: "transparent"
            border.width: 1
            border.color: MireloApp.theme.outline
        }
        contentItem: Row {
            spacing: 8

            BusyIndicator {
                visible: row.discovering
                running: row.discovering
                width: 18
                height: 18
                anchors.verticalCenter: parent.verticalCenter
            }
            MaterialIcon {
                visible: !row.discovering
                text: Icons.audiotrack
                size: 18
                color: MireloApp.theme.primary
                anchors.verticalCenter: parent.verticalCenter
            }
            Text {
                text: row.discovering ? "Détection…" : row.pageState.audioTrackDisplayLabel
                color: MireloApp.theme.primary
                font.pixelSize: 14
                font.weight: Font.Medium
                anchors.verticalCenter: parent.verticalCenter
            }
        }
        onClicked: row.pageState.showAudioTrackPicker()
    }
    Item {
        Layout.fillWidth: true
    }
}
