import QtQuick
import Mirelo

LibraryPage {
    objectName: "favoritesPage"
    list: LibraryPageState.Favorites
    emptyIcon: Icons.favoriteBorder
}
