import QtQuick
import Mirelo

// The vertical navigation of the wide layout: the play mark on top, then one destination per
// tab, with a label under the selected one only.
Rectangle {
    id: rail

    property var destinations: []
    property int selectedIndex: 0
    signal destinationSelected(int index)

    objectName: "navigationRail"
    width: 88
    color: MireloApp.theme.navigationBackground

    Column {
        anchors.horizontalCenter: parent.horizontalCenter
        topPadding: 20

        MaterialIcon {
            objectName: "railMark"
            anchors.horizontalCenter: parent.horizontalCenter
            text: Icons.playCircle
            size: 42
            color: MireloApp.theme.accent
        }

        Item { width: 1; height: 20 }

        Repeater {
            model: rail.destinations

            delegate: Item {
                id: destination

                required property var modelData
                required property int index
                readonly property bool selected: index === rail.selectedIndex

                objectName: "railDestination" + index
                width: rail.width
                height: 64

                Rectangle {
                    id: indicator

                    anchors.horizontalCenter: parent.horizontalCenter
                    y: destination.selected ? 4 : 16
                    width: 56
                    height: 32
                    radius: 16
                    color: destination.selected ? MireloApp.theme.navigationIndicator : "transparent"

                    MaterialIcon {
                        anchors.centerIn: parent
                        text: destination.modelData.icon
                        color: destination.selected ? MireloApp.theme.onSurface
                                                    : MireloApp.theme.onSurfaceVariant
                    }
                }

                Text {
                    visible: destination.selected
                    anchors.top: indicator.bottom
                    anchors.topMargin: 4
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: destination.modelData.label
                    color: MireloApp.theme.onSurface
                    font.pixelSize: 12
                    font.weight: Font.DemiBold
                }

                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: rail.destinationSelected(destination.index)
                }
            }
        }
    }
}
