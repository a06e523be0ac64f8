import QtQuick
import QtQuick.Controls
import Mirelo

// A row of cards that scrolls sideways by dragging (touch, mouse, trackpad or stylus). In the
// wide layout it has a scroll bar and an arrow at each end that has more to show; an arrow
// scrolls by most of a screen, at least one card.
Item {
    id: rail

    property alias model: list.model
    property alias delegate: list.delegate
    property real itemWidth
    property bool wide
    readonly property bool canGoBack: list.contentX - list.originX > 2
    readonly property bool canGoForward: list.originX + list.contentWidth - list.width - list.contentX > 2

    function scrollBy(direction) {
        const step = Math.max(0.82 * list.width, itemWidth + 12);
        const end = list.originX + Math.max(0, list.contentWidth - list.width);
        scrolling.from = list.contentX;
        scrolling.to = Math.max(list.originX, Math.min(end, list.contentX + direction * step));
        scrolling.restart();
    }

    ListView {
        id: list

        objectName: "railList"
        anchors.fill: parent
        anchors.bottomMargin: rail.wide ? 14 : 0
        orientation: ListView.Horizontal
        spacing: 12
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.horizontal: ScrollBar {
            parent: rail
            y: rail.height - height
            width: rail.width
            visible: rail.wide && list.contentWidth > list.width
            policy: ScrollBar.AlwaysOn
        }
    }

    NumberAnimation {
        id: scrolling

        target: list
        property: "contentX"
        duration: 320
        easing.type: Easing.OutCubic
    }

    RailArrow {
        objectName: "railBackArrow"
        anchors.left: parent.left
        anchors.leftMargin: 4
        y: (list.height - height) / 2
        visible: rail.wide && rail.canGoBack
        glyph: Icons.chevronLeft
        onClicked: rail.scrollBy(-1)
    }
    RailArrow {
        objectName: "railForwardArrow"
        anchors.right: parent.right
        anchors.rightMargin: 4
        y: (list.height - height) / 2
        visible: rail.wide && rail.canGoForward
        glyph: Icons.chevronRight
        onClicked: rail.scrollBy(1)
    }
}
