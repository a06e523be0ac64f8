import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Mirelo

// Why the Radar proposes a video: its score, the reasons and the score's parts, in a sheet that
// rises from the bottom of the window.
Popup {
    id: sheet

    property videoItem video
    property int score
    property var reasons: []
    property var scoreParts: []
    // 0 below the window's edge, 1 fully risen.
    property real rise: 1

    function show(video, score, reasons, scoreParts) {
        sheet.video = video;
        sheet.score = score;
        sheet.reasons = reasons;
        sheet.scoreParts = scoreParts;
        open();
    }

    objectName: "whySheet"
    parent: Overlay.overlay
    modal: true
    focus: true
    width: Math.min(parent ? parent.width : 640, 640)
    height: Math.min(contentItem.implicitHeight + topPadding + bottomPadding,
                     parent ? parent.height * 0.9 : 600)
    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? parent.height - height * rise : 0
    padding: 24
    topPadding: 28

    enter: Transition {
        NumberAnimation { property: "rise"; from: 0; to: 1; duration: 220; easing.type: Easing.OutCubic }
    }
    exit: Transition {
        NumberAnimation { property: "rise"; from: 1; to: 0; duration: 180; easing.type: Easing.InCubic }
    }

    Overlay.modal: Rectangle {
        color: "#8C000000"
    }

    background: Rectangle {
        color: MireloApp.theme.surfaceContainerLow
        radius: 28

        // Square bottom corners: the sheet sits on the window's edge.
        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: 28
            color: parent.color
        }
        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            y: 10
            width: 36
            height: 4
            radius: 2
            color: MireloApp.theme.outlineVariant
        }
    }

    contentItem: ColumnLayout {
        spacing: 10

        RowLayout {
            spacing: 16

            ScoreBadge {
                large: true
                score: sheet.score
            }
            Text {
                objectName: "whyHeading"
                Layout.fillWidth: true
                text: "Pourquoi cette vidéo ?"
                color: MireloApp.theme.onSurface
                font.pixelSize: 22
                font.weight: Font.Bold
            }
        }
        Text {
            objectName: "whyTitle"
            Layout.fillWidth: true
            text: sheet.video.title
            color: MireloApp.theme.onSurface
            font.pixelSize: 16
            font.weight: Font.DemiBold
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }
        Text {
            Layout.fillWidth: true
            text: sheet.video.author
            color: MireloApp.theme.onSurfaceVariant
            font.pixelSize: 14
            elide: Text.ElideRight
        }
        Repeater {
            model: sheet.reasons

            RowLayout {
                required property string modelData

                Layout.fillWidth: true
                spacing: 10

                MaterialIcon {
                    text: Icons.checkCircle
                    size: 20
                    color: "#2E9D6A"
                }
                Text {
                    objectName: "whyReason"
                    Layout.fillWidth: true
                    text: modelData
                    color: MireloApp.theme.onSurface
                    font.pixelSize: 15
                    wrapMode: Text.Wrap
                }
            }
        }
        Flow {
            Layout.fillWidth: true
            Layout.topMargin: 6
            spacing: 8

            Repeater {
                model: sheet.scoreParts

                ScorePartChip {
                    required property var modelData

                    objectName: "scorePartChip"
                    label: modelData.label
                    value: modelData.value
                }
            }
        }
    }
}
