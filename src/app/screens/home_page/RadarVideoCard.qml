import QtQuick
import QtQuick.Controls
import Mirelo

// One Radar recommendation: the thumbnail with its score, options and "Pourquoi ?", then the
// title, the channel, what is known of its audience, the description and the first reason. A tap
// anywhere else opens the video. The rails make their cards all at once when a feed comes: plain
// items placed by hand, no layouts, no shapes.
Rectangle {
    id: card

    property videoItem video
    property int score
    property string firstReason
    property bool isNewChannel
    property string descriptionLine
    property string metadataLine
    property bool metadataLoading
    property color accent

    signal tapped()
    signal whyRequested()
    // The menu of "Pourquoi cette vidéo ?", "Pas maintenant" and "Moins de cette chaîne", to be
    // opened at `button`.
    signal optionsRequested(Item button)

    objectName: "radarCard"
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

    VideoThumbnail {
        id: thumbnail

        x: 10
        y: 10
        width: card.width - 20
        height: width * 9 / 16
        source: card.video.thumbnailUrl
        durationLabel: card.video.durationLabel
        backgroundColor: card.color
        decodedWidth: 320

        ScoreBadge {
            x: 8
            y: 8
            score: card.score
        }

        // Its menu is the page's one: cards stay light to build.
        Rectangle {
            id: optionsButton

            objectName: "radarOptionsButton"
            x: parent.width - width - 6
            y: 6
            width: 32
            height: 32
            radius: 16
            color: optionsArea.containsMouse ? "#E6111111" : "#A6111111"
            ToolTip.text: "Options Radar"
            ToolTip.visible: optionsArea.containsMouse
            ToolTip.delay: 500

            MaterialIcon {
                x: 6
                y: 6
                text: Icons.moreVert
                size: 20
                color: "white"
            }
            MouseArea {
                id: optionsArea

                anchors.fill: parent
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                onClicked: card.optionsRequested(optionsButton)
            }
        }

        Rectangle {
            objectName: "whyPill"
            x: 8
            y: parent.height - height - 8
            width: whyText.implicitWidth + 18
            height: whyText.implicitHeight + 8
            radius: height / 2
            color: card.accent

            Text {
                id: whyText

                x: 9
                y: 4
                text: "Pourquoi ?"
                color: "#111111"
                font.pixelSize: 12
                font.weight: Font.Bold
            }
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: card.whyRequested()
            }
        }
    }

    Column {
        x: 10
        y: thumbnail.y + thumbnail.height + 8
        width: card.width - 20
        spacing: 5

        Text {
            objectName: "radarCardTitle"
            width: parent.width
            text: card.video.title
            textFormat: Text.PlainText
            color: MireloApp.theme.onSurface
            font.pixelSize: 15
            font.bold: true
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }

        Row {
            spacing: 6

            Text {
                width: Math.min(implicitWidth, card.width - 20
                                - (newChannelLabel.visible ? newChannelLabel.width + 6 : 0))
                text: card.video.author
                textFormat: Text.PlainText
                color: MireloApp.theme.onSurfaceVariant
                font.pixelSize: 13
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            Text {
                id: newChannelLabel

                objectName: "newChannelLabel"
                anchors.verticalCenter: parent.verticalCenter
                visible: card.isNewChannel
                text: "NOUVEAU"
                color: "#7FE0B8"
                font.pixelSize: 11
                font.weight: Font.Bold
                font.letterSpacing: 0.5
            }
        }

        Text {
            objectName: "radarCardMetadata"
            width: parent.width
            height: 17
            visible: card.metadataLine !== "" || card.metadataLoading
            text: card.metadataLine
            textFormat: Text.PlainText
            color: MireloApp.theme.onSurfaceVariant
            font.pixelSize: 12
            elide: Text.ElideRight

            LateBusyIndicator {
                y: 0.5
                width: 16
                height: 16
                indicatorPadding: 0
                running: card.metadataLoading && card.metadataLine === ""
            }
        }

        Text {
            width: parent.width
            visible: card.descriptionLine !== ""
            text: card.descriptionLine
            textFormat: Text.PlainText
            color: MireloApp.theme.onSurfaceVariant
            font.pixelSize: 12
            elide: Text.ElideRight
            maximumLineCount: 1
        }

        Text {
            objectName: "radarCardReason"
            width: parent.width
            text: card.firstReason
            textFormat: Text.PlainText
            color: card.accent
            font.pixelSize: 12
            font.weight: Font.DemiBold
            elide: Text.ElideRight
            maximumLineCount: 1
        }
    }
}
