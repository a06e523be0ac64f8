import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Mirelo

// The order of the grid: "Trier" and its drop-down, the line explaining the order, and a small
// spinner while videos load.
RowLayout {
    id: toolbar

    required property ChannelVideosPageState pageState

    spacing: 12

    MaterialIcon {
        text: Icons.sort
        size: 22
        color: MireloApp.theme.onSurfaceVariant
    }
    Text {
        text: "Trier"
        color: MireloApp.theme.onSurface
        font.pixelSize: 15
        font.weight: Font.DemiBold
    }
    ComboBox {
        objectName: "sortChoice"
        implicitWidth: 190
        enabled: !toolbar.pageState.loadingVideos
        model: ["Plus récentes", "Plus vues", "Plus aimées", "Plus anciennes"]
        currentIndex: toolbar.pageState.sortIndex
        onActivated: index => toolbar.pageState.sortIndex = index
    }
    Text {
        objectName: "sortExplanation"
        Layout.fillWidth: true
        text: toolbar.pageState.sortExplanation
        color: MireloApp.theme.onSurfaceVariant
        font.pixelSize: 13
        elide: Text.ElideRight
        maximumLineCount: 1
    }
    BusyIndicator {
        objectName: "videosLoadingIndicator"
        implicitWidth: 24
        implicitHeight: 24
        visible: toolbar.pageState.loadingVideos
        running: visible
    }
}
