import QtQuick

// Builds its item in the background, a little at each frame, until `needed` is set: then it
// finishes that build at once. Not before its file is read (progress 1), which would start the
// build again without its initial properties.
Loader {
    id: loader

    property bool needed: false

    function finishIfNeeded() {
        if (needed && asynchronous && progress === 1) {
            asynchronous = false;
        }
    }

    asynchronous: true
    onNeededChanged: finishIfNeeded()
    onProgressChanged: finishIfNeeded()
}
