import QtQuick
import Mirelo

// One video of the channel's grid: its 16:9 thumbnail with its rank and duration, its title,
// figures, publication date and description. The whole card opens the player. Thousands of
// them scroll by: plain items placed by hand, no layouts, no spinners, no shapes.
Rectangle {
    id: card

    property videoItem video
    property int rank
    property string viewsText
    property string likesText
    property string commentsText
    property string publishedLine
    property string descriptionLine
    // The texts under the thumbnail at most take this much; the thumbnail keeps the rest.
    readonly property int textsHeight: 140
    readonly property int cornerRadius: 12

    signal tapped()

    objectName: "channelVideoCard"
    radius: 16
    color: area.containsMouse ? MireloApp.theme.surfaceContainerHigh
                              : MireloApp.theme.surfaceContainerLow

    MouseArea {
        id: area

        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: card.tapped()
    }

    Rectangle {
        id: thumbnail

        readonly property real areaHeight: Math.max(0, Math.min((card.width - 20) * 9 / 16,
                                                                card.height - 20 - card.textsHeight))

        x: (card.width - width) / 2
        y: 10
        height: areaHeight
        width: height * 16 / 9
        color: MireloApp.theme.surfaceContainerHighest

        Image {
            id: picture

            objectName: "thumbnailImage"
            anchors.fill: parent
            source: card.video.thumbnailUrl
            fillMode: Image.PreserveAspectCrop
            asynchronous: true
            // Decoded at about the size drawn.
            sourceSize.width: 320
        }
        MaterialIcon {
            objectName: "brokenImageIcon"
            anchors.centerIn: parent
            visible: picture.status === Image.Error || card.video.thumbnailUrl === ""
            text: Icons.brokenImage
            size: 32
            color: MireloApp.theme.onSurfaceVariant
        }
        // Rounded corners: a border whose inner edge is the rounded thumbnail and whose outer
        // edge lies on the card, in the card's colour.
        Rectangle {
            readonly property int band: 6

            anchors.fill: parent
            anchors.margins: -band
            radius: card.cornerRadius + band
            color: "transparent"
            border.width: band
            border.color: card.color
        }
        Rectangle {
            objectName: "rankBadge"
            x: 8
            y: 8
            width: rankText.implicitWidth + 12
            height: rankText.implicitHeight + 4
            radius: 6
            color: MireloApp.theme.primary

            Text {
                id: rankText

                anchors.centerIn: parent
                text: "#" + card.rank
                color: MireloApp.theme.onPrimary
                font.pixelSize: 12
                font.weight: Font.Bold
            }
        }
        Rectangle {
            objectName: "durationBadge"
            visible: (card.video.durationSeconds ?? 0) > 0
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.margins: 8
            width: durationText.implicitWidth + 10
            height: durationText.implicitHeight + 4
            radius: 4
            color: "#CC000000"

            Text {
                id: durationText

                anchors.centerIn: parent
                text: card.video.durationLabel
                color: "white"
                font.pixelSize: 12
                font.weight: Font.DemiBold
            }
        }
    }

    Column {
        x: 12
        y: thumbnail.y + thumbnail.height + 8
        width: card.width - 24
        spacing: 4

        Text {
            objectName: "videoTitle"
            width: parent.width
            text: card.video.title
            color: MireloApp.theme.onSurface
            font.pixelSize: 15
            font.weight: Font.Bold
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }
        Row {
            spacing: 10
            visible: card.viewsText !== "" || card.likesText !== "" || card.commentsText !== ""

            MiniVideoStat {
                visible: text !== ""
                icon: Icons.visibility
                text: card.viewsText
            }
            MiniVideoStat {
                visible: text !== ""
                icon: Icons.thumbUp
                text: card.likesText
            }
            MiniVideoStat {
                visible: text !== ""
                icon: Icons.comment
                text: card.commentsText
            }
        }
        Text {
            objectName: "publishedLine"
            visible: text !== ""
            text: card.publishedLine
            color: MireloApp.theme.onSurfaceVariant
            font.pixelSize: 12
        }
        Text {
            objectName: "videoDescription"
            width: parent.width
            visible: text !== ""
            text: card.descriptionLine
            color: MireloApp.theme.onSurfaceVariant
            font.pixelSize: 12
            wrapMode: Text.Wrap
            maximumLineCount: 3
            elide: Text.ElideRight
        }
    }
}
