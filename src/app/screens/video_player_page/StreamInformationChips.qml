import QtQuick
import Mirelo

// What is playing: the quality, how the stream is made and that the position is kept.
Flow {
    id: chips

    required property VideoPlayerPageState pageState

    spacing: 8

    Repeater {
        model: [
            { glyph: Icons.hd, text: chips.pageState.qualityLabel, name: "qualityChip" },
            { glyph: chips.pageState.hdActive ? Icons.autoAwesome : Icons.mergeType,
              text: chips.pageState.streamModeLabel, name: "streamModeChip" },
            { glyph: Icons.restore, text: "Reprise automatique", name: "resumeChip" }
        ]

        Rectangle {
            required property var modelData

            objectName: modelData.name
            implicitWidth: chipRow.implicitWidth + 24
            implicitHeight: 32
            radius: 8
            color: MireloApp.theme.surfaceContainerLow
            border.width: 1
            border.color: MireloApp.theme.outlineVariant

            Row {
                id: chipRow

                anchors.centerIn: parent
                spacing: 6

                MaterialIcon {
                    text: modelData.glyph
                    size: 18
                    color: MireloApp.theme.primary
                    anchors.verticalCenter: parent.verticalCenter
                }
                Text {
                    objectName: "chipText"
                    text: modelData.text
                    color: MireloApp.theme.onSurfaceVariant
                    font.pixelSize: 13
                    anchors.verticalCenter: parent.verticalCenter
                }
            }
        }
    }
}
