import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Mirelo

// The user's own judgement of the video: a rating out of five and the interest category it is
// filed under, with where that category comes from. The two groups share a line when there is
// room and wrap onto two otherwise.
Rectangle {
    id: card

    required property VideoPlayerDetailsState details

    objectName: "feedbackCard"
    implicitHeight: groups.implicitHeight + 2 * groups.y
    radius: 16
    color: MireloApp.theme.surfaceContainerLow
    border.width: 1
    border.color: MireloApp.theme.outlineVariant

    Flow {
        id: groups

        x: 16
        y: 12
        width: parent.width - 2 * x
        spacing: 16

        Row {
            id: ratingGroup

            spacing: 4

            Text {
                anchors.verticalCenter: parent.verticalCenter
                rightPadding: 8
                text: "Ta note"
                color: MireloApp.theme.onSurface
                font.pixelSize: 15
                font.weight: Font.Medium
            }
            Repeater {
                model: 5

                ToolButton {
                    required property int index
                    readonly property int stars: index + 1

                    objectName: "star" + stars
                    implicitWidth: 40
                    implicitHeight: 40
                    anchors.verticalCenter: parent.verticalCenter
                    contentItem: MaterialIcon {
                        text: stars <= card.details.rating ? Icons.star : Icons.starBorder
                        size: 26
                        color: "#FFC145"
                    }
                    onClicked: card.details.rateCurrentVideo(stars)
                }
            }
            Text {
                objectName: "ratingText"
                anchors.verticalCenter: parent.verticalCenter
                leftPadding: 4
                visible: card.details.rating > 0
                text: card.details.rating + "/5"
                color: MireloApp.theme.onSurfaceVariant
                font.pixelSize: 14
                font.weight: Font.Medium
            }
        }

        RowLayout {
            readonly property real room: groups.width - ratingGroup.width - groups.spacing

            width: Math.min(520, room >= 220 ? room : groups.width)
            spacing: 12

            MaterialIcon {
                text: Icons.category
                size: 24
                color: MireloApp.theme.primary
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2

                Text {
                    objectName: "categoryName"
                    Layout.fillWidth: true
                    text: card.details.category
                    color: MireloApp.theme.onSurface
                    font.pixelSize: 15
                    font.weight: Font.Bold
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
                Text {
                    objectName: "categoryOrigin"
                    Layout.fillWidth: true
                    text: card.details.categoryOrigin
                    color: MireloApp.theme.onSurfaceVariant
                    font.pixelSize: 12
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
            }
            Button {
                objectName: "editCategoryButton"
                flat: true
                leftPadding: 14
                rightPadding: 16
                background: Rectangle {
                    implicitHeight: 40
                    radius: 20
                    color: "transparent"
                    border.width: 1
                    border.color: MireloApp.theme.outline
                }
                contentItem: Row {
                    spacing: 6

                    MaterialIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        text: Icons.edit
                        size: 18
                        color: MireloApp.theme.primary
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: "Modifier"
                        color: MireloApp.theme.primary
                        font.pixelSize: 14
                        font.weight: Font.Medium
                    }
                }
                onClicked: card.details.showCategoryEditor()
            }
        }
    }
}
