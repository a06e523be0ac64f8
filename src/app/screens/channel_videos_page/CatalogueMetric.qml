import QtQuick
import Mirelo

// One figure of the loaded catalogue: an icon, a label and a value.
Row {
    id: metric

    property string icon
    property string label
    property string value

    objectName: "catalogueMetric"
    spacing: 8

    MaterialIcon {
        anchors.verticalCenter: parent.verticalCenter
        text: metric.icon
        size: 20
        color: MireloApp.theme.onSurfaceVariant
    }
    Column {
        anchors.verticalCenter: parent.verticalCenter

        Text {
            text: metric.label
            color: MireloApp.theme.onSurfaceVariant
            font.pixelSize: 11
        }
        Text {
            objectName: "metricValue"
            text: metric.value
            color: MireloApp.theme.onSurface
            font.pixelSize: 15
            font.weight: Font.DemiBold
        }
    }
}
