import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Mirelo

// One Radar recommendation: the thumbnail with its score, options and "Pourquoi ?", then the
// title, the channel, what is known of its audience, the description and the first reason. A tap
// anywhere else opens the video.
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

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 10
        spacing: 5

        VideoThumbnail {
            id: thumbnail

            Layout.fillWidth: true
            Layout.preferredHeight: width * 9 / 16
            source: card.video.thumbnailUrl
            durationLabel: card.video.durationLabel
            backgroundColor: card.color

            ScoreBadge {
                anchors.left: parent.left
                anchors.top: parent.top
                anchors.margins: 8
                score: card.score
            }

            // Its menu is the page's one: cards stay light to build.
            Rectangle {
                id: optionsButton

                objectName: "radarOptionsButton"
                anchors.right: parent.right
                anchors.top: parent.top
                anchors.margins: 6
                width: 32
                height: 32
                radius: 16
                color: optionsArea.containsMouse ? "#E6111111" : "#A6111111"
                ToolTip.text: "Options Radar"
                ToolTip.visible: optionsArea.containsMouse
                ToolTip.delay: 500

                MaterialIcon {
                    anchors.centerIn: parent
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
                anchors.left: parent.left
                anchors.bottom: parent.bottom
                anchors.margins: 8
                width: whyText.implicitWidth + 18
                height: whyText.implicitHeight + 8
                radius: height / 2
                color: card.accent

                Text {
                    id: whyText

                    anchors.centerIn: parent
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

        Text {
            objectName: "radarCardTitle"
            Layout.fillWidth: true
            Layout.topMargin: 3
            text: card.video.title
            color: MireloApp.theme.onSurface
            font.pixelSize: 15
            font.bold: true
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 6

            Text {
                Layout.fillWidth: true
                Layout.maximumWidth: implicitWidth
                text: card.video.author
                color: MireloApp.theme.onSurfaceVariant
                font.pixelSize: 13
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            Text {
                objectName: "newChannelLabel"
                visible: card.isNewChannel
                text: "NOUVEAU"
                color: "#7FE0B8"
                font.pixelSize: 11
                font.weight: Font.Bold
                font.letterSpacing: 0.5
            }
            Item {
                Layout.fillWidth: true
            }
        }

        Item {
            Layout.fillWidth: true
            implicitHeight: 17
            visible: card.metadataLine !== "" || card.metadataLoading

            Text {
                objectName: "radarCardMetadata"
                anchors.fill: parent
                text: card.metadataLine
                color: MireloApp.theme.onSurfaceVariant
                font.pixelSize: 12
                elide: Text.ElideRight
            }
            Loader {
                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                active: card.metadataLoading && card.metadataLine === ""
                sourceComponent: BusyIndicator {
                    width: 16
                    height: 16
                    padding: 0
                }
            }
        }

        Text {
            Layout.fillWidth: true
            visible: card.descriptionLine !== ""
            text: card.descriptionLine
            color: MireloApp.theme.onSurfaceVariant
            font.pixelSize: 12
            elide: Text.ElideRight
            maximumLineCount: 1
        }

        Text {
            objectName: "radarCardReason"
            Layout.fillWidth: true
            text: card.firstReason
            color: card.accent
            font.pixelSize: 12
            font.weight: Font.DemiBold
            elide: Text.ElideRight
            maximumLineCount: 1
        }

        Item {
            Layout.fillHeight: true
        }
    }
}
