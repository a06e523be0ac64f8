import QtQuick

// "{score}%" on a dark pill, readable over any thumbnail.
Rectangle {
    id: badge

    property int score
    property bool large: false

    implicitWidth: scoreText.implicitWidth + (large ? 24 : 14)
    implicitHeight: scoreText.implicitHeight + (large ? 12 : 6)
    radius: height / 2
    color: "#E6111111"
    border.width: 1
    border.color: "#FF4E45"

    Text {
        id: scoreText

        objectName: "scoreText"
        anchors.centerIn: parent
        text: badge.score + "%"
        color: "white"
        font.pixelSize: badge.large ? 22 : 13
        font.weight: Font.Bold
    }
}
