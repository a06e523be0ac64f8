#include "services/playback/media_cache_settings_service.h"

#include "core/failure.h"
#include "core/log.h"
#include "support/temp_store.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <filesystem>
#include <gtest/gtest.h>

using namespace mirelo;
using mirelo::test::TempStore;

namespace {

const QString customPathKey = "mirelo.cache.custom_path.v1";
const QString maxGbKey = "mirelo.cache.max_gb.v1";
constexpr qint64 gib = MediaCacheSettingsService::bytesPerGb;

class MediaCacheTest : public ::testing::Test {
protected:
    QString defaultFolder() const { return _folders.filePath("cache/Mirelo/media_cache"); }
    QString path(const QString& relative) const { return _folders.filePath(relative); }

    MediaCacheSettingsService& service() {
        if (!_service) {
            _service = std::make_unique<MediaCacheSettingsService>(*store, defaultFolder());
            QCoro::waitFor(_service->ensureInitialized());
        }
        return *_service;
    }

    // A video folder holding one sparse file of `bytes`, last used `ageDays` days ago (by its
    // ".last_access" marker, or by its own time when `withMarker` is false).
    QString videoFolder(const QString& name, qint64 bytes, int ageDays, bool withMarker = true) {
        const QString folder = QDir(defaultFolder()).filePath(name);
        QDir().mkpath(folder);
        QFile media(folder + "/video_137.mp4");
        EXPECT_TRUE(media.open(QIODevice::WriteOnly));
        EXPECT_TRUE(media.resize(bytes));
        media.close();
        const auto when =
            std::filesystem::file_time_type::clock::now() - std::chrono::days(ageDays);
        if (withMarker) {
            MediaCacheSettingsService::touchVideoDirectory(folder);
            std::filesystem::last_write_time((folder + "/.last_access").toStdString(), when);
            // The folder itself looks fresh: only the marker may decide.
            std::filesystem::last_write_time(folder.toStdString(),
                                             std::filesystem::file_time_type::clock::now());
        } else {
            std::filesystem::last_write_time(folder.toStdString(), when);
        }
        return folder;
    }

    QStringList remainingEntries() const {
        return QDir(defaultFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name);
    }

    TempStore store;
    Log::Capture log;

private:
    QTemporaryDir _folders;
    std::unique_ptr<MediaCacheSettingsService> _service;
};

} // namespace

TEST_F(MediaCacheTest, LoadsAllowedValuesAndKeepsDefaultsForTheRest) {
    struct Case {
        QString key;
        PreferenceValue stored;
        int maxGb, bufferMb, diskMode;
        QString customPath;
    };
    const Case cases[] = {
        {maxGbKey, qint64(20), 20, 64, 0, ""},
        {maxGbKey, qint64(0), 0, 64, 0, ""},
        {maxGbKey, qint64(7), 5, 64, 0, ""},
        {maxGbKey, QString("20"), 5, 64, 0, ""},
        {"mirelo.cache.android_buffer_mb.v1", qint64(128), 5, 128, 0, ""},
        {"mirelo.cache.android_buffer_mb.v1", qint64(100), 5, 64, 0, ""},
        {"mirelo.cache.android_disk_mode.v1", qint64(2), 5, 64, 2, ""},
        {"mirelo.cache.android_disk_mode.v1", qint64(3), 5, 64, 0, ""},
        {customPathKey, QString("   "), 5, 64, 0, ""},
        {customPathKey, QString("/srv/cache"), 5, 64, 0, "/srv/cache"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key.toStdString());
        TempStore fresh;
        fresh->set(c.key, c.stored);
        MediaCacheSettingsService cache(*fresh, path("defaut"));
        QCoro::waitFor(cache.ensureInitialized());
        EXPECT_TRUE(cache.isLoaded());
        EXPECT_EQ(cache.maxCacheGb(), c.maxGb);
        EXPECT_EQ(cache.androidBufferMb(), c.bufferMb);
        EXPECT_EQ(cache.androidDiskMode(), c.diskMode);
        EXPECT_EQ(cache.customPath(), c.customPath);
        EXPECT_EQ(cache.effectiveCachePath(),
                  c.customPath.isEmpty() ? path("defaut") : c.customPath);
    }
}

TEST(MediaCacheTexts, FormatsBytesAndLimits) {
    const std::pair<qint64, QString> sizes[] = {
        {0, "0 Ko"},
        {1023, "1 Ko"},
        {1048575, "1024 Ko"},
        {1048576, "1 Mo"},
        {1073741823, "1024 Mo"},
        {1073741824, "1.0 Go"},
        {1825361101, "1.7 Go"},
        {53687091200, "50.0 Go"},
    };
    for (const auto& [bytes, text] : sizes) {
        EXPECT_EQ(MediaCacheSettingsService::_formatBytes(bytes), text) << bytes;
    }
    EXPECT_EQ(MediaCacheSettingsService::maxCacheLabel(0), "Illimité");
    EXPECT_EQ(MediaCacheSettingsService::maxCacheLabel(20), "20 Go");
}

TEST_F(MediaCacheTest, TrimsLeastRecentlyUsedFoldersDownTo85PercentOfTheLimit) {
    struct Case {
        QString keep;
        QStringList expectedLeft;
    };
    store->setInt(maxGbKey, 2);
    service();
    for (const Case& c : {Case{"", {"recent"}}, Case{"oldest", {"oldest"}}}) {
        SCOPED_TRACE(c.keep.toStdString());
        QDir(defaultFolder()).removeRecursively();
        videoFolder("oldest", gib, 30);
        videoFolder("middle", gib, 20);
        videoFolder("recent", gib, 10);
        Log::Capture log;

        service().enforceLimit(c.keep);

        EXPECT_EQ(remainingEntries(), c.expectedLeft);
        const QString first = c.keep.isEmpty() ? "oldest" : "middle";
        const QString second = c.keep.isEmpty() ? "middle" : "recent";
        EXPECT_EQ(log.lines(),
                  (QStringList{"[MEDIA-CACHE][18.7.15] LRU supprimé: " + first + " (1.0 Go)",
                               "[MEDIA-CACHE][18.7.15] LRU supprimé: " + second + " (1.0 Go)",
                               "[MEDIA-CACHE][18.7.15] taille après nettoyage: 1.0 Go / 2Go"}));
    }
}

TEST_F(MediaCacheTest, FolderWithoutMarkerIsAgedByItsOwnTimeAndLooseFilesCount) {
    videoFolder("marked", gib, 5);
    videoFolder("unmarked", gib, 40, false);
    QFile loose(defaultFolder() + "/loose.bin");
    ASSERT_TRUE(loose.open(QIODevice::WriteOnly));
    loose.resize(gib / 2);
    loose.close();
    std::filesystem::last_write_time(loose.fileName().toStdString(),
                                     std::filesystem::file_time_type::clock::now() -
                                         std::chrono::days(50));
    store->setInt(maxGbKey, 2);

    service(); // the limit is enforced when the settings load

    EXPECT_EQ(remainingEntries(), QStringList{"marked"});
}

TEST_F(MediaCacheTest, NoLimitNeverDeletes) {
    videoFolder("a", 3 * gib, 30);
    videoFolder("b", 3 * gib, 20);
    store->setInt(maxGbKey, 0);
    service().enforceLimit();
    EXPECT_EQ(remainingEntries(), (QStringList{"a", "b"}));
    EXPECT_TRUE(log.lines().isEmpty());
}

TEST_F(MediaCacheTest, LoweringTheLimitStoresItAndTrimsAtOnce) {
    videoFolder("a", gib + gib / 2, 30);
    videoFolder("b", gib, 20);
    service().setMaxCacheGb(7);
    EXPECT_EQ(service().maxCacheGb(), 5);
    EXPECT_EQ(remainingEntries(), (QStringList{"a", "b"}));

    service().setMaxCacheGb(2);
    EXPECT_EQ(service().maxCacheGb(), 2);
    EXPECT_EQ(PreferenceStore(store.path()).getInt(maxGbKey), 2);
    EXPECT_EQ(remainingEntries(), QStringList{"b"});
}

TEST_F(MediaCacheTest, MeasuresAndClearsFolders) {
    videoFolder("a", 1000, 1);
    QDir().mkpath(defaultFolder() + "/b/deep");
    QFile nested(defaultFolder() + "/b/deep/part");
    ASSERT_TRUE(nested.open(QIODevice::WriteOnly));
    nested.write(QByteArray(24, 'x'));
    nested.close();
    // A link to a large file outside is not measured.
    QFile outside(path("outside.bin"));
    ASSERT_TRUE(outside.open(QIODevice::WriteOnly));
    outside.resize(gib);
    outside.close();
    QFile::link(outside.fileName(), defaultFolder() + "/b/link");

    const qint64 marker = QFileInfo(defaultFolder() + "/a/.last_access").size();
    EXPECT_EQ(MediaCacheSettingsService::directorySizeBytes(defaultFolder()), 1024 + marker);
    EXPECT_EQ(service().currentCacheSizeBytes(), 1024 + marker);
    EXPECT_EQ(service().defaultCacheSizeBytes(), 1024 + marker);
    EXPECT_EQ(MediaCacheSettingsService::directorySizeBytes(path("missing")), 0);

    service().clearCurrentCache();
    EXPECT_TRUE(remainingEntries().isEmpty());
    EXPECT_TRUE(QFileInfo::exists(outside.fileName()));
    EXPECT_TRUE(QFileInfo(defaultFolder()).isDir());
}

TEST_F(MediaCacheTest, TouchWritesTheLocalTimeOfUse) {
    QDir().mkpath(path("v"));
    MediaCacheSettingsService::touchVideoDirectory(path("v"));
    QFile marker(path("v/.last_access"));
    ASSERT_TRUE(marker.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(marker.readAll());
    EXPECT_TRUE(
        QRegularExpression(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}$)").match(text).hasMatch())
        << text.toStdString();
    EXPECT_LE(
        std::abs(
            QDateTime::fromString(text, Qt::ISODateWithMs).secsTo(QDateTime::currentDateTime())),
        60);
    // A folder that does not exist is ignored.
    MediaCacheSettingsService::touchVideoDirectory(path("absent"));
}

TEST_F(MediaCacheTest, CustomFolderMustBeWritableAndTheDefaultSpelledOtherwiseClearsIt) {
    const QString chosen = path("choisi/cache");
    service().setCustomCachePath("  " + chosen + "  ");
    EXPECT_EQ(service().customPath(), chosen);
    EXPECT_EQ(PreferenceStore(store.path()).getText(customPathKey), chosen);
    EXPECT_FALSE(QFileInfo::exists(chosen + "/.mirelo_write_test"));
    EXPECT_EQ(service().resolveCacheRoot(), chosen);

    // Not writable: the probe file cannot be created there.
    const QString locked = path("verrouille");
    QDir().mkpath(locked + "/.mirelo_write_test");
    // Not creatable: a file stands where a parent folder should be.
    QFile blocker(path("fichier"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    for (const QString& bad : {locked, path("fichier/sous-dossier")}) {
        SCOPED_TRACE(bad.toStdString());
        EXPECT_THROW(service().setCustomCachePath(bad), Failure);
        EXPECT_EQ(service().customPath(), chosen);
        EXPECT_EQ(PreferenceStore(store.path()).getText(customPathKey), chosen);
    }

    service().setCustomCachePath(defaultFolder() + "//");
    EXPECT_EQ(service().customPath(), "");
    EXPECT_EQ(PreferenceStore(store.path()).getText(customPathKey), std::nullopt);
    EXPECT_EQ(service().effectiveCachePath(), defaultFolder());
    EXPECT_TRUE(MediaCacheSettingsService::_samePath("/a/b/", "/a//b"));
    EXPECT_FALSE(MediaCacheSettingsService::_samePath("/a/b", "/a/c"));
}

TEST_F(MediaCacheTest, UncreatableCustomFolderFallsBackToTheDefaultAndStaysSet) {
    QFile blocker(path("fichier"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    store->setText(customPathKey, path("fichier/cache"));

    EXPECT_EQ(service().resolveCacheRoot(), defaultFolder());
    EXPECT_TRUE(QFileInfo(defaultFolder()).isDir());
    EXPECT_EQ(service().customPath(), path("fichier/cache"));
    ASSERT_FALSE(log.lines().isEmpty());
    EXPECT_TRUE(log.lines().first().startsWith("[MEDIA-CACHE][18.7.15] chemin personnalisé "
                                               "indisponible " +
                                               path("fichier/cache") + " -> fallback: "));
}

TEST_F(MediaCacheTest, UncreatableDefaultFolderReachesTheCaller) {
    QFile blocker(path("fichier"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    MediaCacheSettingsService cache(*store, path("fichier/media_cache"));
    QCoro::waitFor(cache.ensureInitialized()); // trimming at load gives up quietly
    EXPECT_THROW(cache.resolveCacheRoot(), Failure);
}
