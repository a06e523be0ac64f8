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
    signal dismissRequested()
    signal reduceRequested()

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

            RoundButton {
                id: optionsButton

                objectName: "radarOptionsButton"
                anchors.right: parent.right
                anchors.top: parent.top
                anchors.margins: 2
                width: 40
                height: 40
                flat: true
                ToolTip.text: "Options Radar"
                ToolTip.visible: hovered
                ToolTip.delay: 500
                background: Rectangle {
                    anchors.centerIn: parent
                    width: 32
                    height: 32
                    radius: 16
                    color: optionsButton.hovered ? "#E6111111" : "#A6111111"
                }
                contentItem: MaterialIcon {
                    text: Icons.moreVert
                    size: 20
                    color: "white"
                }
                onClicked: options.open()

                Menu {
                    id: options

                    objectName: "radarOptionsMenu"
                    y: optionsButton.height

                    MenuItem {
                        objectName: "whyMenuItem"
                        text: "Pourquoi cette vidéo ?"
                        onTriggered: card.whyRequested()
                    }
                    MenuItem {
                        objectName: "dismissMenuItem"
                        text: "Pas maintenant"
                        onTriggered: card.dismissRequested()
                    }
                    MenuItem {
                        objectName: "reduceMenuItem"
                        text: "Moins de cette chaîne"
                        onTriggered: card.reduceRequested()
                    }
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
            BusyIndicator {
                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                width: 16
                height: 16
                padding: 0
                running: card.metadataLoading && card.metadataLine === ""
                visible: running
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
