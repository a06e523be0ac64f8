import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Mirelo

// The black area the video is drawn in, with the loading overlay over it and, after a failed
// load, the panel that offers to try again.
Rectangle {
    id: surface

    required property VideoPlayerPageState pageState
    property string thumbnailUrl

    readonly property bool failed: pageState.errorMessage !== ""

    objectName: "videoSurface"
    color: "black"
    clip: true

    MpvVideoItem {
        objectName: "videoView"
        anchors.fill: parent
        visible: !surface.failed
        player: surface.pageState.player
    }

    Item {
        objectName: "loadingOverlay"
        anchors.fill: parent
        visible: surface.pageState.isLoading

        Image {
            anchors.fill: parent
            source: surface.thumbnailUrl
            fillMode: Image.PreserveAspectCrop
            asynchronous: true
        }
        Rectangle {
            anchors.fill: parent
            color: Qt.rgba(0, 0, 0, 0.54)
        }
        Column {
            anchors.centerIn: parent
            spacing: 14

            BusyIndicator {
                anchors.horizontalCenter: parent.horizontalCenter
                running: surface.pageState.isLoading
                Material.accent: "white"
            }
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                visible: surface.pageState.isRestoringPosition
                text: "Reprise de la lecture…"
                color: "white"
                font.pixelSize: 15
            }
        }
    }

    ColumnLayout {
        objectName: "failurePanel"
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 520)
        visible: surface.failed
        spacing: 14

        MaterialIcon {
            Layout.alignment: Qt.AlignHCenter
            text: "\ue000"
            size: 42
            color: MireloApp.theme.error
        }
        Text {
            Layout.fillWidth: true
            text: surface.pageState.errorMessage
            color: "white"
            font.pixelSize: 15
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }
        Button {
            objectName: "retryButton"
            Layout.alignment: Qt.AlignHCenter
            highlighted: true
            text: "Réessayer"
            leftPadding: 20
            rightPadding: 20
            contentItem: Row {
                spacing: 8

                MaterialIcon {
                    text: "\ue5d5"
                    size: 18
                    color: MireloApp.theme.onPrimary
                }
                Text {
                    text: "Réessayer"
                    color: MireloApp.theme.onPrimary
                    font.pixelSize: 14
                    font.weight: Font.Medium
                    anchors.verticalCenter: parent.verticalCenter
                }
            }
            onClicked: surface.pageState.retry()
        }
    }
}
