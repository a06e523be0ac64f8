import QtQuick
import Mirelo

// What the videos loaded so far add up to, in one wrapping row.
Rectangle {
    id: summary

    required property ChannelInfoState info
    readonly property var metricIcons: ({
        loaded: Icons.videoLibrary,
        views: Icons.visibility,
        average: Icons.equalizer,
        likes: Icons.thumbUp,
        duration: Icons.timer,
        period: Icons.dateRange
    })

    objectName: "catalogueSummary"
    implicitHeight: metrics.implicitHeight + 24
    radius: 16
    color: MireloApp.theme.surfaceContainerLow
    border.width: 1
    border.color: MireloApp.theme.outlineVariant

    Flow {
        id: metrics

        x: 16
        y: 12
        width: summary.width - 32
        spacing: 24

        Repeater {
            model: summary.info.metrics
            delegate: CatalogueMetric {
                required property var modelData

                icon: summary.metricIcons[modelData.kind] ?? Icons.barChart
                label: modelData.label
                value: modelData.value
            }
        }
    }
}
