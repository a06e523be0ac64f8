import QtQuick
import QtQuick.Controls
import Mirelo

// The subscriptions tab: the signed-out view until a Google session exists, then the account's
// subscribed channels. The configuration dialog opens over either.
Item {
    id: page

    readonly property alias pageState: subscriptionsState

    objectName: "subscriptionsPage"

    SubscriptionsPageState {
        id: subscriptionsState
    }

    SubscriptionsSignedOutView {
        anchors.fill: parent
        visible: !subscriptionsState.signedIn
        pageState: subscriptionsState
    }

    SubscriptionsSignedInView {
        anchors.fill: parent
        visible: subscriptionsState.signedIn
        pageState: subscriptionsState
    }

    GoogleOauthConfigDialog {
        id: configDialog

        parent: Overlay.overlay
        onAccepted: subscriptionsState.saveConfiguration(clientId.trim(), clientSecret.trim())
    }

    Connections {
        target: subscriptionsState

        function onConfigurationDialogRequested(clientId, clientSecret) {
            configDialog.show(clientId, clientSecret);
        }
    }
}
