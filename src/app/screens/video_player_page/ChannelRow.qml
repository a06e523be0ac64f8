import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Mirelo

// The channel of the video; the whole row opens the channel's screen.
ItemDelegate {
    id: row

    required property VideoPlayerDetailsState details
    property string author

    objectName: "channelRow"
    enabled: !details.isOpeningChannel
    leftPadding: 8
    rightPadding: 8
    background: Rectangle {
        radius: 12
        color: row.hovered ? MireloApp.theme.surfaceContainer : "transparent"
    }
    // Ids inside make the content immediate; the row always shows it, so nothing is lost.
    contentItem: RowLayout { // qmllint disable deferred-property-id
        spacing: 12

        Rectangle {
            id: avatar

            readonly property bool showsPicture: picture.status === Image.Ready

            implicitWidth: 32
            implicitHeight: 32
            radius: 16
            color: MireloApp.theme.surfaceContainerHighest

            Image {
                id: picture

                objectName: "channelPicture"
                anchors.fill: parent
                source: row.details.channelThumbnailUrl
                fillMode: Image.PreserveAspectCrop
                asynchronous: true
                sourceSize.width: 64
                visible: avatar.showsPicture
            }
            RoundedCorners {
                anchors.fill: parent
                visible: avatar.showsPicture
                radius: 16
                color: MireloApp.theme.screenBackground
            }
            MaterialIcon {
                anchors.centerIn: parent
                visible: !avatar.showsPicture
                text: Icons.person
                size: 20
                color: MireloApp.theme.onSurfaceVariant
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2

            Text {
                objectName: "channelName"
                Layout.fillWidth: true
                text: row.author
                color: MireloApp.theme.onSurface
                font.pixelSize: 15
                font.weight: Font.Bold
                elide: Text.ElideRight
            }
            Text {
                Layout.fillWidth: true
                text: "Ouvrir la chaîne et toutes ses vidéos"
                color: MireloApp.theme.onSurfaceVariant
                font.pixelSize: 12
                elide: Text.ElideRight
            }
        }
        BusyIndicator {
            objectName: "channelOpening"
            implicitWidth: 24
            implicitHeight: 24
            visible: row.details.isOpeningChannel
            running: visible
        }
        MaterialIcon {
            visible: !row.details.isOpeningChannel
            text: Icons.chevronRight
            size: 24
            color: MireloApp.theme.onSurfaceVariant
        }
    }
    onClicked: details.openCurrentChannel()
}
