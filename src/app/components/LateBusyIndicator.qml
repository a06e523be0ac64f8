import QtQuick
import QtQuick.Controls

// A spinner made only once what it shows has lasted a quarter of a second: most waits end
// before, and what holds it (a card among many made at once) stays light to create.
Loader {
    id: spinner

    property bool running
    property real indicatorPadding: 6
    property bool late: false

    active: running && late
    onRunningChanged: late = false
    sourceComponent: BusyIndicator {
        padding: spinner.indicatorPadding
        running: true
    }

    Timer {
        interval: 250
        running: spinner.running && !spinner.late
        onTriggered: spinner.late = true
    }
}
