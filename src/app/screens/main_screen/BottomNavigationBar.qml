import QtQuick
import Mirelo

// The bottom navigation of the narrow layout: all five destinations with their labels.
Rectangle {
    id: bar

    property var destinations: []
    property int selectedIndex: 0
    signal destinationSelected(int index)

    objectName: "bottomNavigationBar"
    height: 72
    color: MireloApp.theme.navigationBackground

    Row {
        anchors.fill: parent

        Repeater {
            model: bar.destinations

            delegate: Item {
                id: destination

                required property var modelData
                required property int index
                readonly property bool selected: index === bar.selectedIndex

                objectName: "barDestination" + index
                width: bar.width / bar.destinations.length
                height: bar.height

                Rectangle {
                    id: indicator

                    anchors.horizontalCenter: parent.horizontalCenter
                    y: 10
                    width: 64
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
                    anchors.top: indicator.bottom
                    anchors.topMargin: 4
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: destination.modelData.barLabel
                    color: destination.selected ? MireloApp.theme.onSurface
                                                : MireloApp.theme.onSurfaceVariant
                    font.pixelSize: 12
                    font.weight: destination.selected ? Font.DemiBold : Font.Normal
                }

                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: bar.destinationSelected(destination.index)
                }
            }
        }
    }
}
