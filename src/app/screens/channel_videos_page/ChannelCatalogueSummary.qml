import QtQuick
import Mirelo

// What the videos loaded so far add up to, in one wrapping row.
Rectangle {
    id: summary

    required property ChannelInfoState info
    // Every metric there can be, in their order, made once; each shown while the info has it.
    readonly property var metricKinds: [
        { kind: "loaded", icon: Icons.videoLibrary },
        { kind: "views", icon: Icons.visibility },
        { kind: "average", icon: Icons.equalizer },
        { kind: "likes", icon: Icons.thumbUp },
        { kind: "duration", icon: Icons.timer },
        { kind: "period", icon: Icons.dateRange }
    ]

    function metricOf(kind) {
        const metrics = info.metrics;
        for (let i = 0; i < metrics.length; ++i) {
            if (metrics[i].kind === kind)
                return metrics[i];
        }
        return null;
    }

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
            model: summary.metricKinds
            delegate: CatalogueMetric {
                required property var modelData
                readonly property var shown: summary.metricOf(modelData.kind)

                visible: shown !== null
                icon: modelData.icon
                label: shown?.label ?? ""
                value: shown?.value ?? ""
            }
        }
    }
}
