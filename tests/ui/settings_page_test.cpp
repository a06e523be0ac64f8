/*
 * Drives the settings page of the real application, in a window, and checks what the rows, dialogs
 * and stored preferences say after each step. The fixture points the process at a temporary home,
 * seeds the preference store, then starts the services and the window and opens the settings tab.
 * Tests find items by object name, act through clicks, emitted signals or invoked methods, and
 * wait with eventually() where the page catches up later. Screenshots are taken along the way,
 * usually once the frames have settled. Paths and environment must be set, and the store seeded,
 * before start() initialises the services.
 */
#include "app_services.h"
#include "components/snack_message_service.h"
#include "core/json.h"
#include "core/preference_store.h"
#include "mirelo_app.h"
#include "services/playback/media_cache_settings_service.h"
#include "services/store/app_settings_service.h"
#include "services/store/memory_backup_service.h"
#include "startup.h"
#include "support/eventually.h"
#include "support/quick_items.h"
#include "support/screenshots.h"
#include "theme/app_theme.h"
#include "ui/fake_youtube_radar.h"

#include <QDir>
#include <QFile>
#include <QQmlApplicationEngine>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

using namespace mirelo;
using namespace mirelo::test;

namespace {

// Each test gets a fresh fixture, hence its own home directory, fake and QML engine. The helpers
// return null after a recorded failure instead of stopping, so a test asserts on the pointer
// before relying on it.
class SettingsScreen : public ::testing::Test {
protected:
    // The variables must be in place before start() asks QStandardPaths for a location, otherwise
    // the preferences would be written to the real user's folders. HOME is redirected too, as the
    // export dialog is expected to offer a file there.
    SettingsScreen() {
        qputenv("XDG_DATA_HOME", (home.path() + "/data").toUtf8());
        qputenv("XDG_CACHE_HOME", (home.path() + "/cache").toUtf8());
        qputenv("HOME", home.path().toUtf8());
    }

    // Spells out the location under XDG_CACHE_HOME by hand, so that a test can fill the folder
    // before the application runs and inspect it afterwards.
    QString defaultCacheFolder() const { return home.path() + "/cache/Mirelo/media_cache"; }

    // Starts the application on the settings tab; `seed` adds to the store it starts with.
    QQuickWindow* start(const std::function<void(PreferenceStore&)>& seed = {}) {
        prepareProcess();
        {
            // The inner scope destroys this store before the services are initialised, so the
            // application opens a file that already holds the seeded values.
            PreferenceStore store(
                QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) +
                "/preferences.sqlite");
            // Fixed starting values: the rows test expects to read them back as "Clair" and
            // "720p". The seed runs after them and can therefore override them.
            store.setText("mirelo.settings.appearance_mode.v1", "light");
            store.setInt("mirelo.settings.default_resolution.v1", 720);
            if (seed) {
                seed(store);
            }
        }
        // The fake goes in before the services start and before the window shows its first tab,
        // which already searches.
        radar.useWithProcessServices();
        initializeServices();
        QQuickWindow* window = showRootApplication(engine);
        // EXPECT and not ASSERT, because a fatal gtest assertion can't be used in a function that
        // returns a value. Callers assert on the returned pointer.
        EXPECT_NE(window, nullptr);
        if (window) {
            EXPECT_TRUE(resizeTo(*window, 1280, 800));
            EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
            click(*window, visibleItem(*window, "railDestination4"));
            EXPECT_TRUE(eventually([&] { return visibleItem(*window, "settingsPage"); }));
        }
        return window;
    }

    // Every row names its control "settingChoice", so the search is limited to the row given.
    // Anything but exactly one match fails the test; with no match, value(0) gives null.
    QQuickItem* choiceOf(QQuickWindow& window, const char* row) {
        QList<QQuickItem*> found;
        findAll(visibleItem(window, QString::fromLatin1(row)), "settingChoice", found);
        EXPECT_EQ(found.size(), 1) << row;
        return found.value(0);
    }

    // Scrolls the page until `item` is in view.
    void scrollTo(QQuickWindow& window, QQuickItem* item) {
        // Being fatal only inside this helper, a failure here returns to the test, which carries
        // on.
        ASSERT_NE(item, nullptr);
        QQuickItem* page = visibleItem(window, "settingsPage");
        // Measured inside the scrolled content, so the result doesn't depend on the current scroll
        // position.
        const qreal top =
            item->mapToItem(page->property("contentItem").value<QQuickItem*>(), QPointF(0, 0)).y();
        const qreal room = page->property("contentHeight").toReal() - page->height();
        // Leaves 24 pixels above the item and stays within the scrollable range. With 2000 of
        // content in an 800 high page, room is 1200: an item at 1500 asks for 1476 and gets 1200,
        // one at 10 asks for -14 and gets 0. When the content is shorter than the page, room is
        // negative, and max() keeps the upper bound of clamp from falling below the lower one.
        page->setProperty("contentY", std::clamp(top - 24, 0.0, std::max(room, 0.0)));
    }

    // The dialog named `name` declared in `declarer`, once it has opened.
    QObject* openedDialog(QQuickItem* declarer, const char* name) {
        // Looks among the QObject children, since a dialog is not an item of the visual tree. It
        // waits for "opened", which Qt Quick sets only when the enter transition is over, so that
        // clicks and screenshots meet a dialog at its final place.
        QObject* dialog =
            declarer ? declarer->findChild<QObject*>(QString::fromLatin1(name)) : nullptr;
        EXPECT_NE(dialog, nullptr) << name;
        if (!dialog || !eventually([&] { return dialog->property("opened").toBool(); })) {
            return nullptr;
        }
        return dialog;
    }

    // The part of `dialog` named `name`: its header, content or buttons.
    QQuickItem* partOf(QObject* dialog, const char* name) {
        // The search starts from the parent of the content item, because header and footer are
        // siblings of the content and not below it. A null dialog leaves the list empty, which
        // fails the expectation and returns null. The first match wins if there are several.
        QList<QQuickItem*> found;
        if (auto* content =
                dialog ? dialog->property("contentItem").value<QQuickItem*>() : nullptr) {
            findAll(content->parentItem(), QString::fromLatin1(name), found);
        }
        EXPECT_FALSE(found.isEmpty()) << name;
        return found.value(0);
    }

    QString textOf(QObject* dialog, const char* name) {
        // A missing part gives an empty string, so the caller's comparison fails instead of the
        // process crashing.
        QQuickItem* part = partOf(dialog, name);
        return part ? part->property("text").toString() : QString();
    }

    // Declared first and so destroyed last: the directory is removed only after the engine and the
    // fake are gone.
    QTemporaryDir home;
    // The home tab shown first searches with a stored history.
    FakeYoutubeRadar radar;
    // Declared last, so it is destroyed before the fake and the directory.
    QQmlApplicationEngine engine;
};

// Filters with the backup service's own rule and sorts, so a test can compare with a literal list
// whatever the order of the entries. Appearance and resolution, seeded by start(), are not memory
// keys and stay out of the list.
QStringList memoryKeysOf(PreferenceStore& store) {
    QStringList keys;
    for (const auto& [key, value] : store.entries()) {
        if (MemoryBackupService::_isMemoryKey(key)) {
            keys << key;
        }
    }
    keys.sort();
    return keys;
}

} // namespace

// Follows changes in both directions: from a control to the setting, the theme and the store, then
// from a service back to the control.
TEST_F(SettingsScreen, RowsShowTheSettingsAndAChoiceChangesThemWhoeverChangesThem) {
    QQuickWindow* window = start();
    ASSERT_NE(window, nullptr);
    AppSettingsService& settings = *AppServices::instance().settings();

    QQuickItem* appearance = choiceOf(*window, "appearanceRow");
    QQuickItem* resolution = choiceOf(*window, "resolutionRow");
    QQuickItem* language = choiceOf(*window, "languageRow");
    QQuickItem* young = choiceOf(*window, "youngAudienceRow");
    ASSERT_TRUE(appearance && resolution && language && young);
    EXPECT_EQ(appearance->property("currentText").toString(), "Clair");
    EXPECT_EQ(resolution->property("currentText").toString(), "720p");
    EXPECT_EQ(resolution->property("count").toInt(), 6);
    EXPECT_EQ(language->property("count").toInt(), 6);
    EXPECT_EQ(young->property("currentText").toString(), "Désactivé");
    EXPECT_TRUE(visibleItem(*window, "appearanceRow")
                    ->property("description")
                    .toString()
                    .endsWith("configuré sur Linux."));
    ASSERT_TRUE(framesSettle(*window));
    takeScreenshot(*window, "settings_wide_light");

    // A choice in the page goes to the setting, and the whole application follows.
    QMetaObject::invokeMethod(appearance, "activated", Q_ARG(int, 1));
    // The signal is emitted with an index, without opening the list. The setting is read at once,
    // so the page has to write it within the signal's handler; only the theme is given time to
    // follow.
    EXPECT_EQ(settings.appearanceMode(), "dark");
    EXPECT_TRUE(eventually([] { return MireloApp::instance().theme() == AppTheme::dark(); }));
    QMetaObject::invokeMethod(young, "activated", Q_ARG(int, 2));
    EXPECT_EQ(settings.youngAudienceFilterLevel(), 2);
    // Checks the store itself as well as the service, since this stored key is what the memory
    // count picks up below.
    EXPECT_EQ(PreferenceStore::instance().getInt("mirelo.settings.young_audience_filter.v1"), 2);

    // A change made elsewhere redraws the row, and the cache section as well.
    settings.setDefaultResolution(2160);
    EXPECT_TRUE(
        eventually([&] { return resolution->property("currentText").toString() == "2160p (4K)"; }));
    // A limit of 0 is shown as "Illimité".
    AppServices::instance().mediaCache()->setMaxCacheGb(0);
    QQuickItem* limit = choiceOf(*window, "cacheLimitRow");
    EXPECT_TRUE(
        eventually([&] { return limit->property("currentText").toString() == "Illimité"; }));
    ASSERT_TRUE(framesSettle(*window));
    takeScreenshot(*window, "settings_wide_dark");

    // The young-audience filter has joined the memory: counted when the tab is shown again.
    QQuickItem* count = visibleItem(*window, "memoryCount");
    // Still 0 although the filter is already stored. Appearance, resolution and cache limit were
    // changed too, but only the filter counts, hence 1 and not 4 after the return to the tab.
    EXPECT_EQ(count->property("text").toString(), "0 bloc(s) de mémoire transférable(s)");
    // The item found before leaving the tab is read again after coming back, so this relies on the
    // page being kept and not rebuilt.
    click(*window, visibleItem(*window, "railDestination3"));
    click(*window, visibleItem(*window, "railDestination4"));
    EXPECT_TRUE(eventually([&] {
        return count->property("text").toString() == "1 bloc(s) de mémoire transférable(s)";
    }));

    // Further down: the cache section, the memory panel and the navigation note.
    scrollTo(*window, visibleItem(*window, "mediaCacheSettings"));
    ASSERT_TRUE(framesSettle(*window));
    takeScreenshot(*window, "settings_wide_dark_cache");
    scrollTo(*window, visibleItem(*window, "navigationSection"));
    ASSERT_TRUE(framesSettle(*window));
    takeScreenshot(*window, "settings_wide_dark_memory");
}

// Checks both sides of the limit: 560 keeps the wide layout, 559 switches to the narrow one.
TEST_F(SettingsScreen, AWindowNarrowerThan560PutsEachControlUnderItsTexts) {
    QQuickWindow* window = start();
    ASSERT_NE(window, nullptr);
    // A control counts as beside its texts when its left edge lies past the middle of the row. In
    // a row 500 wide, x = 300 is beside and x = 0 is not.
    const auto controlIsBeside = [&](const char* name) {
        QQuickItem* row = visibleItem(*window, name);
        QQuickItem* choice = choiceOf(*window, name);
        return choice->mapToItem(row, QPointF(0, 0)).x() > row->width() / 2;
    };
    for (const char* row : {"resolutionRow", "cacheLimitRow"}) {
        EXPECT_TRUE(controlIsBeside(row)) << row;
    }
    ASSERT_TRUE(resizeTo(*window, 560, 800));
    // The condition already holds before the resize, so eventually() would succeed at once. It
    // must hold for 100 ms to catch a layout that changes late.
    EXPECT_TRUE(
        staysFor([&] { return controlIsBeside("resolutionRow"); }, std::chrono::milliseconds(100)))
        << "560 wide is still wide";
    ASSERT_TRUE(resizeTo(*window, 559, 800));
    for (const char* row : {"resolutionRow", "cacheLimitRow"}) {
        EXPECT_TRUE(eventually([&] { return !controlIsBeside(row); })) << row;
    }
    ASSERT_TRUE(resizeTo(*window, 420, 900));
    ASSERT_TRUE(framesSettle(*window));
    takeScreenshot(*window, "settings_narrow");
    scrollTo(*window, visibleItem(*window, "mediaCacheSettings"));
    ASSERT_TRUE(framesSettle(*window));
    takeScreenshot(*window, "settings_narrow_cache");
    scrollTo(*window, visibleItem(*window, "memoryTransferSettings"));
    ASSERT_TRUE(framesSettle(*window));
    takeScreenshot(*window, "settings_narrow_memory");
}

// From the buttons to the result: the file dialogs, the mode dialog with the file's summary, the
// confirmation before replacing, the result, and the error of a file that is no backup.
TEST_F(SettingsScreen, ExportsThenImportsAMemoryAskingTheModeAndConfirmingBeforeReplacing) {
    // The keys are chosen to tell replacing from merging: history is in both the file and the
    // local store, favorites only in the file, the dismissed radar entries only in the store.
    // Replacing leaves favorites and history, while a merge would leave all three. Each value is
    // JSON kept as text, and entryCount matches the two preferences.
    const OrderedJson backup = {
        {"format", "mirelo-memory"},
        {"schemaVersion", 1},
        {"exportedAtUtc", "2025-03-01T18:04:09.123Z"},
        {"sourcePlatform", "windows"},
        {"sourceDeviceId", "windows-0123456789abcdef01234567"},
        {"entryCount", 2},
        {"preferences",
         {{"mirelo.history.v1", {{"type", "string"}, {"value", R"([{"id":"win"}])"}}},
          {"mirelo.favorites.v1", {{"type", "string"}, {"value", "[]"}}}}}};
    const QString file = home.filePath("Mirelo_Memory_2025-03-01_18-04.json");
    {
        // The scope closes the file, so its content is on disk before the application reads it.
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(QByteArray::fromStdString(backup.dump(2)));
    }
    QQuickWindow* window = start([](PreferenceStore& store) {
        store.setText("mirelo.history.v1", R"([{"id":"local"}])");
        store.setText("mirelo.radar.dismissed.v1", "{}");
    });
    ASSERT_NE(window, nullptr);
    QQuickItem* panel = visibleItem(*window, "memoryTransferSettings");
    ASSERT_NE(panel, nullptr);
    scrollTo(*window, panel);
    QQuickItem* count = visibleItem(*window, "memoryCount");
    EXPECT_EQ(count->property("text").toString(), "2 bloc(s) de mémoire transférable(s)");

    // Exporting: the save dialog offers the file in the home folder (no documents folder here).
    QObject* saveDialog = panel->findChild<QObject*>("exportFileDialog");
    ASSERT_NE(saveDialog, nullptr);
    click(*window, visibleItem(*window, "exportMemoryButton"));
    ASSERT_TRUE(eventually([&] { return saveDialog->property("visible").toBool(); }));
    const QUrl offered = saveDialog->property("selectedFile").toUrl();
    EXPECT_EQ(QFileInfo(offered.toLocalFile()).absolutePath(), home.path());
    EXPECT_TRUE(offered.fileName().startsWith("Mirelo_Memory_"))
        << offered.toString().toStdString();
    QMetaObject::invokeMethod(saveDialog, "accept");
    EXPECT_TRUE(eventually([&] { return QFileInfo::exists(offered.toLocalFile()); }));
    SnackMessageService& snacks = *AppServices::instance().snacks();
    EXPECT_TRUE(eventually([&] { return snacks.text() == "Mémoire exportée : 2 bloc(s)."; }));
    // The import button is disabled while the panel is busy, so the export must have ended before
    // it can be clicked.
    EXPECT_TRUE(
        eventually([&] { return visibleItem(*window, "importMemoryButton")->isEnabled(); }));

    // The open dialog, Qt Quick's own here, with the file chosen in it.
    QObject* fileDialog = panel->findChild<QObject*>("importFileDialog");
    ASSERT_NE(fileDialog, nullptr);
    fileDialog->setProperty("currentFolder", QUrl::fromLocalFile(home.path()));
    fileDialog->setProperty("selectedFile", QUrl::fromLocalFile(file));
    click(*window, visibleItem(*window, "importMemoryButton"));
    ASSERT_TRUE(eventually([&] { return fileDialog->property("visible").toBool(); }));
    EXPECT_FALSE(visibleItem(*window, "importMemoryButton")->isEnabled()) << "busy";
    // The panel's spinner turns until the import ends: screenshots wait for each dialog to have
    // opened, not for the window to stop drawing.
    ASSERT_TRUE(eventually([&] {
        // The list may not exist yet on the first tries, hence the null test before its count is
        // read.
        QQuickItem* files = visibleItem(*window, "fileDialogListView");
        return files && files->property("count").toInt() > 0 && fullyShown(files);
    }));
    takeScreenshot(*window, "settings_memory_file_dialog");
    QMetaObject::invokeMethod(fileDialog, "accept");

    QObject* mode = openedDialog(panel, "memoryImportModeDialog");
    ASSERT_NE(mode, nullptr);
    EXPECT_EQ(textOf(mode, "candidateSource"), "Source : Windows");
    EXPECT_TRUE(textOf(mode, "candidateExportDate").startsWith("Export : 01/03/2025 "));
    EXPECT_EQ(textOf(mode, "candidateCount"), "2 bloc(s) de mémoire");
    EXPECT_LE(mode->property("width").toReal(), 520);
    takeScreenshot(*window, "settings_memory_mode_dialog");
    click(*window, partOf(mode, "replaceButton"));

    QObject* confirmation = openedDialog(panel, "replaceConfirmationDialog");
    ASSERT_NE(confirmation, nullptr);
    takeScreenshot(*window, "settings_memory_replace_confirmation");
    // Choosing to replace only opens a second dialog; the store must still hold the two local
    // keys.
    EXPECT_EQ(memoryKeysOf(PreferenceStore::instance()),
              (QStringList{"mirelo.history.v1", "mirelo.radar.dismissed.v1"}))
        << "nothing is replaced before the confirmation";
    click(*window, partOf(confirmation, "acceptButton"));

    QObject* result = openedDialog(panel, "memoryResultDialog");
    ASSERT_NE(result, nullptr);
    EXPECT_TRUE(textOf(result, "dialogText").startsWith("2 bloc(s) de mémoire ont été importés."));
    // The dismissed radar key is gone and favorites has arrived, so the local memory was replaced
    // and not merged.
    EXPECT_EQ(memoryKeysOf(PreferenceStore::instance()),
              (QStringList{"mirelo.favorites.v1", "mirelo.history.v1"}));
    EXPECT_EQ(count->property("text").toString(), "2 bloc(s) de mémoire transférable(s)");
    // The import is over and the spinner has stopped, so waiting for the frames to settle works
    // again.
    ASSERT_TRUE(framesSettle(*window));
    takeScreenshot(*window, "settings_memory_result");
    click(*window, partOf(result, "closeButton"));
    EXPECT_TRUE(eventually([&] { return !result->property("visible").toBool(); }));
    EXPECT_TRUE(visibleItem(*window, "importMemoryButton")->isEnabled());

    // Valid JSON with another format name, so the refusal comes from the content and not from a
    // parse error.
    const QString other = home.filePath("autre.json");
    {
        QFile out(other);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(R"({"format": "autre"})");
    }
    fileDialog->setProperty("selectedFile", QUrl::fromLocalFile(other));
    click(*window, visibleItem(*window, "importMemoryButton"));
    ASSERT_TRUE(eventually([&] { return fileDialog->property("visible").toBool(); }));
    QMetaObject::invokeMethod(fileDialog, "accept");
    QObject* error = openedDialog(panel, "memoryErrorDialog");
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->property("title").toString(), "Import impossible");
    EXPECT_EQ(textOf(error, "dialogText"), "Ce fichier n’est pas une sauvegarde Mirelo.");
    ASSERT_TRUE(framesSettle(*window));
    takeScreenshot(*window, "settings_memory_error");
    click(*window, partOf(error, "closeButton"));
    EXPECT_TRUE(eventually([&] { return !error->property("visible").toBool(); }));
    // A failed import must end the busy state too, or no further import could be started.
    EXPECT_TRUE(visibleItem(*window, "importMemoryButton")->isEnabled());
}

// The cache moved to another folder while the default one still holds a video: the orange card
// offers to free it, after a confirmation.
TEST_F(SettingsScreen, TheOldCacheCardFreesTheDefaultFolderOnceConfirmed) {
    const QString moved = home.path() + "/disque/MireloCache";
    // The old cache is laid out before start(), with the video in a subfolder, so both the size
    // and the deletion have to reach below the top level.
    QDir().mkpath(defaultCacheFolder() + "/ancienne");
    {
        QFile media(defaultCacheFolder() + "/ancienne/video_137.mp4");
        ASSERT_TRUE(media.open(QIODevice::WriteOnly));
        // Sets the length without writing any data. 300 * 1024 * 1024 is 314572800 bytes, shown
        // below as "300 Mo", so the page counts in steps of 1024.
        ASSERT_TRUE(media.resize(300 * 1024 * 1024));
    }
    QDir().mkpath(moved);
    QQuickWindow* window =
        start([&](PreferenceStore& store) { store.setText("mirelo.cache.custom_path.v1", moved); });
    ASSERT_NE(window, nullptr);
    QQuickItem* section = visibleItem(*window, "mediaCacheSettings");
    scrollTo(*window, section);
    // The card is waited for and asserted, as the lines below dereference what it contains.
    ASSERT_TRUE(eventually([&] { return visibleItem(*window, "oldCacheCard") != nullptr; }));
    EXPECT_EQ(visibleItem(*window, "oldCacheSize")->property("text").toString(),
              "Ancien cache par défaut : 300 Mo");
    EXPECT_EQ(visibleItem(*window, "cachePath")->property("text").toString(), moved);
    EXPECT_EQ(visibleItem(*window, "cacheSize")->property("text").toString(),
              "Taille actuelle : 0 Ko");
    EXPECT_NE(visibleItem(*window, "resetCachePathButton"), nullptr);
    ASSERT_TRUE(framesSettle(*window));
    takeScreenshot(*window, "settings_cache_old_card");

    // The folder dialog opens on the folder in use.
    click(*window, visibleItem(*window, "changeCachePathButton"));
    QObject* pathDialog = openedDialog(section, "cachePathDialog");
    ASSERT_NE(pathDialog, nullptr);
    EXPECT_EQ(textOf(pathDialog, "cachePathField"), moved);
    ASSERT_TRUE(framesSettle(*window));
    takeScreenshot(*window, "settings_cache_path_dialog");
    // Closed without accepting, so the moved folder stays in use and the default one is still the
    // old cache to delete.
    QMetaObject::invokeMethod(pathDialog, "close");
    EXPECT_TRUE(eventually([&] { return !pathDialog->property("visible").toBool(); }));

    click(*window, visibleItem(*window, "deleteOldCacheButton"));
    QObject* confirmation = openedDialog(section, "cacheDeletionDialog");
    ASSERT_NE(confirmation, nullptr);
    EXPECT_EQ(confirmation->property("title").toString(), "Supprimer l’ancien cache par défaut ?");
    ASSERT_TRUE(framesSettle(*window));
    takeScreenshot(*window, "settings_cache_delete_confirmation");
    click(*window, partOf(confirmation, "acceptButton"));

    EXPECT_TRUE(eventually([&] { return visibleItem(*window, "oldCacheCard") == nullptr; }));
    // QDir::isEmpty() is also true for a folder that doesn't exist, so this holds whether the
    // folder was emptied or removed.
    EXPECT_TRUE(QDir(defaultCacheFolder()).isEmpty());
    // The deletion must leave the folder in use alone.
    EXPECT_TRUE(QFileInfo::exists(moved));
}
