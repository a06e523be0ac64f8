import QtQuick
import QtQuick.Controls

// The options of the Radar card whose button was pressed, opened below that button.
Menu {
    id: menu

    property var video
    property int score
    property var reasons
    property var scoreParts

    signal whyRequested(var video, int score, var reasons, var scoreParts)
    signal dismissRequested(string videoId)
    signal reduceRequested(string author)

    function show(button, video, score, reasons, scoreParts) {
        menu.video = video;
        menu.score = score;
        menu.reasons = reasons;
        menu.scoreParts = scoreParts;
        const below = button.mapToItem(parent, 0, button.height);
        x = below.x + button.width - width;
        y = below.y;
        open();
    }

    objectName: "radarOptionsMenu"

    MenuItem {
        objectName: "whyMenuItem"
        text: "Pourquoi cette vidéo ?"
        onTriggered: menu.whyRequested(menu.video, menu.score, menu.reasons, menu.scoreParts)
    }
    MenuItem {
        objectName: "dismissMenuItem"
        text: "Pas maintenant"
        onTriggered: menu.dismissRequested(menu.video.id)
    }
    MenuItem {
        objectName: "reduceMenuItem"
        text: "Moins de cette chaîne"
        onTriggered: menu.reduceRequested(menu.video.author)
    }
}
