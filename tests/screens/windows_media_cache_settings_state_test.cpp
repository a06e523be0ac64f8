#include "components/snack_message_service.h"
#include "screens/settings_page/windows_media_cache_settings_state.h"
#include "services/playback/media_cache_settings_service.h"
#include "support/eventually.h"
#include "support/temp_store.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>

using namespace mirelo;
using mirelo::test::eventually;
using mirelo::test::TempStore;

namespace {

constexpr qint64 gib = MediaCacheSettingsService::bytesPerGb;
constexpr qint64 mib = 1024 * 1024;

// The section over real folders: the default cache folder and another one to move it to.
class MediaCachePanel : public ::testing::Test {
protected:
    QString defaultFolder() const { return folders.filePath("cache/Mirelo/media_cache"); }
    QString path(const QString& relative) const { return folders.filePath(relative); }

    WindowsMediaCacheSettingsState& panel() {
        if (!_panel) {
            _panel = std::make_unique<WindowsMediaCacheSettingsState>(cache, snacks);
            _panel->reload();
        }
        return *_panel;
    }

    bool settled() {
        return eventually([&] { return !panel().busy(); });
    }

    // A video folder in `root` holding one sparse file of `bytes`, last used `ageDays` ago.
    void videoFolder(const QString& root, const QString& name, qint64 bytes, int ageDays) {
        const QString folder = QDir(root).filePath(name);
        QDir().mkpath(folder);
        QFile media(folder + "/video_137.mp4");
        ASSERT_TRUE(media.open(QIODevice::WriteOnly));
        ASSERT_TRUE(media.resize(bytes));
        media.close();
        MediaCacheSettingsService::touchVideoDirectory(folder);
        std::filesystem::last_write_time((folder + "/.last_access").toStdString(),
                                         std::filesystem::file_time_type::clock::now() -
                                             std::chrono::days(ageDays));
    }

    QStringList entriesOf(const QString& root) const {
        return QDir(root).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name);
    }

    QTemporaryDir folders;
    TempStore store;
    MediaCacheSettingsService cache{*store, defaultFolder()};
    SnackMessageService snacks{nullptr};

private:
    std::unique_ptr<WindowsMediaCacheSettingsState> _panel;
};

} // namespace

TEST_F(MediaCachePanel, MeasuresTheFolderWhileSayingSoAndFollowsChangesMadeElsewhere) {
    videoFolder(defaultFolder(), "a", gib, 2);
    videoFolder(defaultFolder(), "b", gib / 2, 1);

    // Measuring runs on another thread: meanwhile the section says it is counting.
    EXPECT_TRUE(panel().busy());
    EXPECT_EQ(panel().pathText(), "Calcul...");
    EXPECT_EQ(panel().sizeText(), "Taille actuelle : calcul...");
    ASSERT_TRUE(settled());
    EXPECT_EQ(panel().pathText(), defaultFolder());
    EXPECT_EQ(panel().pathFieldText(), defaultFolder());
    EXPECT_EQ(panel().sizeText(), "Taille actuelle : 1.5 Go");
    EXPECT_EQ(panel().limit(), 5);
    EXPECT_FALSE(panel().hasCustomPath());
    EXPECT_FALSE(panel().showsOldCache());

    QStringList labels;
    for (const QVariant& choice : WindowsMediaCacheSettingsState::limitChoices()) {
        labels << choice.toMap().value("label").toString();
    }
    EXPECT_EQ(labels, (QStringList{"2 Go", "5 Go", "10 Go", "20 Go", "50 Go", "Illimité"}));

    cache.setMaxCacheGb(10);
    EXPECT_TRUE(eventually([&] { return panel().limit() == 10 && !panel().busy(); }));
}

TEST_F(MediaCachePanel, ALowerLimitTrimsTheOldestVideosAndUnlimitedDeletesNothing) {
    videoFolder(defaultFolder(), "oldest", gib, 30);
    videoFolder(defaultFolder(), "middle", gib, 20);
    videoFolder(defaultFolder(), "recent", gib, 10);
    ASSERT_TRUE(settled());
    EXPECT_EQ(panel().sizeText(), "Taille actuelle : 3.0 Go");

    panel().chooseLimit(0);
    ASSERT_TRUE(settled());
    EXPECT_EQ(store->getInt("mirelo.cache.max_gb.v1"), 0);
    EXPECT_EQ(panel().limit(), 0);
    EXPECT_EQ(entriesOf(defaultFolder()), (QStringList{"middle", "oldest", "recent"}));

    panel().chooseLimit(2);
    ASSERT_TRUE(settled());
    EXPECT_EQ(panel().limit(), 2);
    EXPECT_EQ(entriesOf(defaultFolder()), QStringList{"recent"});
    EXPECT_EQ(panel().sizeText(), "Taille actuelle : 1.0 Go");

    panel().clearCurrentCache();
    ASSERT_TRUE(settled());
    EXPECT_EQ(entriesOf(defaultFolder()), QStringList{});
    EXPECT_EQ(panel().sizeText(), "Taille actuelle : 0 Ko");
}

TEST_F(MediaCachePanel, AMovedCacheLeavesTheOldOneOnACardUntilItIsDeleted) {
    videoFolder(defaultFolder(), "ancienne", 200 * mib, 3);
    ASSERT_TRUE(settled());
    EXPECT_FALSE(panel().showsOldCache()) << "no custom folder yet";

    const QString moved = path("disque/MireloCache");
    panel().changePath(moved);
    ASSERT_TRUE(settled());
    EXPECT_TRUE(panel().hasCustomPath());
    EXPECT_EQ(panel().pathText(), moved);
    EXPECT_EQ(panel().pathFieldText(), moved);
    EXPECT_EQ(panel().sizeText(), "Taille actuelle : 0 Ko");
    EXPECT_TRUE(panel().showsOldCache());
    EXPECT_EQ(panel().oldCacheText(), "Ancien cache par défaut : 200 Mo");
    EXPECT_EQ(panel().defaultPath(), defaultFolder());

    // Videos played since land in the new folder; the old one is freed on its own.
    videoFolder(moved, "nouvelle", 10 * mib, 0);
    panel().clearDefaultCache();
    ASSERT_TRUE(settled());
    EXPECT_FALSE(panel().showsOldCache());
    EXPECT_EQ(entriesOf(defaultFolder()), QStringList{});
    EXPECT_EQ(entriesOf(moved), QStringList{"nouvelle"});
    EXPECT_EQ(panel().sizeText(), "Taille actuelle : 10 Mo");

    panel().resetPath();
    ASSERT_TRUE(settled());
    EXPECT_FALSE(panel().hasCustomPath());
    EXPECT_EQ(panel().pathText(), defaultFolder());
    EXPECT_EQ(store->getText("mirelo.cache.custom_path.v1"), std::nullopt);
}

TEST_F(MediaCachePanel, AFolderThatCannotBeUsedIsToldAndChangesNothing) {
    const QString kept = path("choisi");
    ASSERT_TRUE(settled());
    panel().changePath(kept);
    ASSERT_TRUE(settled());
    QFile blocker(path("fichier"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    panel().changePath(path("fichier/cache"));
    ASSERT_TRUE(settled());
    EXPECT_EQ(snacks.text(), "Impossible d’utiliser ce dossier : Impossible de créer le dossier "
                             "de cache : " +
                                 path("fichier/cache"));
    EXPECT_EQ(cache.customPath(), kept);
    EXPECT_EQ(panel().pathText(), kept);
}
