import QtQuick

// One tab screen of the main screen, given by address. It is built at once when first selected,
// else in the background once allowed, and then lives as long as the main screen.
Loader {
    property bool selected: false
    property bool backgroundBuildAllowed: false

    function buildWhenWanted() {
        if (selected || backgroundBuildAllowed) {
            active = true;
        }
    }

    active: false
    // A tab selected while its background build runs completes that build at once.
    asynchronous: !selected

    onSelectedChanged: buildWhenWanted()
    onBackgroundBuildAllowedChanged: buildWhenWanted()
    Component.onCompleted: buildWhenWanted()
}
