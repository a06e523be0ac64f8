import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Mirelo

// The channel's picture, name, country and description, then its figures as chips.
Rectangle {
    id: card

    required property ChannelInfoState info
    readonly property string likesExplanation: "YouTube ne fournit pas un compteur de likes "
        + "global au niveau de la chaîne. Mirelo additionne donc les likes publics des vidéos "
        + "chargées. Ce calcul fonctionne aussi sans connexion Google."
    // Every chip there can be, in their order, each shown while the info has it: the chips are
    // made once and only their texts follow the loading catalogue.
    readonly property var chipKinds: [
        { kind: "created", icon: Icons.event },
        { kind: "oldestVideo", icon: Icons.history },
        { kind: "subscribers", icon: Icons.group },
        { kind: "views", icon: Icons.visibility },
        { kind: "videos", icon: Icons.videoLibrary },
        { kind: "likes", icon: Icons.thumbUp },
        { kind: "comments", icon: Icons.comment }
    ]

    function chipOf(kind) {
        const chips = info.chips;
        for (let i = 0; i < chips.length; ++i) {
            if (chips[i].kind === kind)
                return chips[i];
        }
        return null;
    }

    objectName: "channelInfoCard"
    implicitHeight: content.implicitHeight + 32
    radius: 20
    color: MireloApp.theme.surfaceContainerLow

    ColumnLayout {
        id: content

        x: 16
        y: 16
        width: card.width - 32
        spacing: 12

        RowLayout {
            Layout.fillWidth: true
            spacing: 14

            ChannelAvatar {
                objectName: "infoAvatar"
                Layout.alignment: Qt.AlignTop
                size: 64
                source: card.info.avatarUrl
                backgroundColor: card.color
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 4

                RowLayout {
                    Layout.fillWidth: true

                    Text {
                        objectName: "infoTitle"
                        Layout.fillWidth: true
                        text: card.info.title
                        color: MireloApp.theme.onSurface
                        font.pixelSize: 20
                        font.weight: Font.Bold
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }
                    BusyIndicator {
                        objectName: "detailsSpinner"
                        implicitWidth: 24
                        implicitHeight: 24
                        visible: card.info.loadingDetails
                        running: visible
                    }
                }
                Text {
                    objectName: "countryLine"
                    visible: text !== ""
                    text: card.info.countryLine
                    color: MireloApp.theme.onSurfaceVariant
                    font.pixelSize: 13
                }
                Text {
                    objectName: "infoDescription"
                    Layout.fillWidth: true
                    visible: text !== ""
                    text: card.info.description
                    color: MireloApp.theme.onSurfaceVariant
                    font.pixelSize: 13
                    wrapMode: Text.Wrap
                    maximumLineCount: 3
                    elide: Text.ElideRight
                }
            }
        }

        Flow {
            objectName: "statChips"
            Layout.fillWidth: true
            visible: card.info.chips.length > 0
            spacing: 8

            Repeater {
                model: card.chipKinds
                delegate: ChannelStatChip {
                    required property var modelData
                    readonly property var shown: card.chipOf(modelData.kind)

                    visible: shown !== null
                    icon: modelData.icon
                    label: shown?.label ?? ""
                    value: shown?.value ?? ""
                    secondLine: shown?.secondLine ?? ""
                    infoMark: shown?.infoMark ?? false
                    infoText: card.likesExplanation
                }
            }
        }

        Text {
            objectName: "likesExplanation"
            Layout.fillWidth: true
            visible: card.info.likesExplained
            text: card.likesExplanation
            color: MireloApp.theme.onSurfaceVariant
            font.pixelSize: 12
            font.italic: true
            wrapMode: Text.Wrap
        }
    }
}
