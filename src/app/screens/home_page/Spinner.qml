import QtQuick
import Mirelo

// A small turning arrow for what is being worked on, lighter to build than a BusyIndicator.
MaterialIcon {
    id: spinner

    property bool running: true

    text: Icons.refresh
    visible: running

    RotationAnimator on rotation {
        from: 0
        to: 360
        duration: 900
        loops: Animation.Infinite
        running: spinner.running && spinner.visible
    }
}
