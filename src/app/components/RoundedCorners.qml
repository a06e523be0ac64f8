import QtQuick
import QtQuick.Shapes

// Paints the outside of a rounded rectangle in `color`, so that whatever lies below (an image)
// looks cut with rounded corners.
Shape {
    id: corners

    property color color
    property real radius: 12

    ShapePath {
        fillColor: corners.color
        strokeWidth: -1
        fillRule: ShapePath.OddEvenFill

        // The frame...
        startX: 0; startY: 0
        PathLine { x: corners.width; y: 0 }
        PathLine { x: corners.width; y: corners.height }
        PathLine { x: 0; y: corners.height }
        PathLine { x: 0; y: 0 }
        // ...minus the rounded rectangle inside it.
        PathMove { x: corners.radius; y: 0 }
        PathLine { x: corners.width - corners.radius; y: 0 }
        PathArc { x: corners.width; y: corners.radius; radiusX: corners.radius; radiusY: corners.radius }
        PathLine { x: corners.width; y: corners.height - corners.radius }
        PathArc { x: corners.width - corners.radius; y: corners.height; radiusX: corners.radius; radiusY: corners.radius }
        PathLine { x: corners.radius; y: corners.height }
        PathArc { x: 0; y: corners.height - corners.radius; radiusX: corners.radius; radiusY: corners.radius }
        PathLine { x: 0; y: corners.radius }
        PathArc { x: corners.radius; y: 0; radiusX: corners.radius; radiusY: corners.radius }
    }
}
