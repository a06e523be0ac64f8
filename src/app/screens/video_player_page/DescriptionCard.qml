import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Mirelo

// The video's figures and its description, cut to six lines until the user opens it.
Item {
    id: description

    required property VideoPlayerDetailsState details
    readonly property bool empty: details.descriptionText === ""
                                  && details.descriptionStatistics === ""
    readonly property bool waiting: empty && details.isLoadingChannelDetails

    objectName: "descriptionCard"
    visible: !empty || waiting
    implicitHeight: waiting ? placeholder.implicitHeight : card.implicitHeight

    Row {
        id: placeholder

        visible: description.waiting
        spacing: 10

        BusyIndicator {
            width: 20
            height: 20
            running: placeholder.visible
            anchors.verticalCenter: parent.verticalCenter
        }
        Text {
            text: "Chargement de la description…"
            color: MireloApp.theme.onSurfaceVariant
            font.pixelSize: 13
            anchors.verticalCenter: parent.verticalCenter
        }
    }

    Rectangle {
        id: card

        visible: !description.empty
        width: parent.width
        implicitHeight: content.implicitHeight + 28
        radius: 16
        color: MireloApp.theme.surfaceContainerLow
        border.width: 1
        border.color: MireloApp.theme.outlineVariant

        ColumnLayout {
            id: content

            x: 16
            y: 14
            width: parent.width - 32
            spacing: 8

            Text {
                objectName: "descriptionStatistics"
                Layout.fillWidth: true
                visible: text !== ""
                text: description.details.descriptionStatistics
                color: MireloApp.theme.onSurface
                font.pixelSize: 13
                font.weight: Font.Bold
                wrapMode: Text.Wrap
            }
            Text {
                objectName: "descriptionText"
                Layout.fillWidth: true
                visible: text !== ""
                text: description.details.descriptionText
                color: MireloApp.theme.onSurfaceVariant
                font.pixelSize: 14
                lineHeight: 1.2
                wrapMode: Text.Wrap
                elide: Text.ElideRight
                maximumLineCount: description.details.descriptionExpanded ? 100000 : 6
            }
            Text {
                objectName: "descriptionToggle"
                visible: description.details.descriptionExpandable
                text: description.details.descriptionExpanded ? "Afficher moins"
                                                                : "Afficher plus"
                color: MireloApp.theme.primary
                font.pixelSize: 14
                font.weight: Font.Medium

                TapHandler {
                    onTapped: description.details.toggleDescription()
                }
                HoverHandler {
                    cursorShape: Qt.PointingHandCursor
                }
            }
        }
    }
}
