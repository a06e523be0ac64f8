import QtQuick

// One tab screen of the main screen, given by address. It is built at once when selected, else in
// the background once allowed; once built it lives as long as the main screen.
Loader {
    property bool selected: false
    property bool backgroundBuildAllowed: false

    active: selected || backgroundBuildAllowed
    // A tab selected while its background build runs completes that build at once.
    asynchronous: !selected
}
