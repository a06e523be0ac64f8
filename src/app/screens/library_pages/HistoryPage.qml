import QtQuick
import Mirelo

LibraryPage {
    objectName: "historyPage"
    list: LibraryPageState.History
    emptyIcon: Icons.history
}
