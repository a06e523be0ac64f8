#include "services/store/hidden_channels_service.h"
#include "support/temp_store.h"

#include <gtest/gtest.h>

using namespace mirelo;
using mirelo::test::TempStore;

namespace {

SubscriptionChannel channel(const QString& id, const QString& title) {
    return SubscriptionChannel{id, title, {}, {}};
}

VideoItem videoBy(std::optional<QString> channelId, const QString& author) {
    VideoItem video;
    video.id = "v";
    video.channelId = std::move(channelId);
    video.author = author;
    return video;
}

} // namespace

TEST(HiddenChannelsService, RecognisesByIdOrByNameWhenTheIdIsMissing) {
    TempStore store;
    HiddenChannelsService hidden(*store);
    hidden.ensureLoaded();
    hidden.hide(channel("UC1", "Science Étonnante"));

    HiddenChannelsService reloaded(store.reopen());
    reloaded.ensureLoaded();
    EXPECT_TRUE(reloaded.isHiddenVideo(videoBy(QString("UC1"), "Autre nom")));
    EXPECT_TRUE(reloaded.isHiddenVideo(videoBy(std::nullopt, "  science ÉTONNANTE ")));
    EXPECT_TRUE(reloaded.isHiddenChannel(QString(" UC1 "), ""));
    EXPECT_FALSE(reloaded.isHiddenVideo(videoBy(QString("UC2"), "Autre")));
    EXPECT_FALSE(reloaded.isHiddenChannel(std::nullopt, "   "));
    EXPECT_EQ(store->getText("mirelo.hidden_channels.v1"),
              R"([{"id":"UC1","title":"Science Étonnante"}])");
}

TEST(HiddenChannelsService, RestoringKeepsANameOtherHiddenChannelsStillCarry) {
    TempStore store;
    HiddenChannelsService hidden(*store);
    hidden.hide(channel("UC1", "Même Nom"));
    hidden.hide(channel("UC2", "même nom "));
    hidden.hide(channel("UC1", "Même Nom"));
    EXPECT_EQ(hidden.revision(), 3);
    EXPECT_EQ(hidden.hiddenChannels().size(), 2);

    hidden.restore(channel("UC1", "Même Nom"));
    EXPECT_FALSE(hidden.isHiddenChannel(QString("UC1"), ""));
    EXPECT_TRUE(hidden.isHiddenChannel(std::nullopt, "MÊME NOM"));

    hidden.restore(channel("UC2", "même nom "));
    EXPECT_FALSE(hidden.isHiddenChannel(std::nullopt, "même nom"));
    EXPECT_EQ(hidden.revision(), 5);
    EXPECT_EQ(store->getText("mirelo.hidden_channels.v1"), "[]");
}

TEST(HiddenChannelsService, ReadsWhatItCanOfTheStoredList) {
    struct Case {
        const char* stored;
        std::vector<std::pair<std::optional<QString>, QString>> hidden;
        std::vector<std::pair<std::optional<QString>, QString>> visible;
    };
    const Case cases[] = {
        {R"([{"id":"","title":"Par Nom"},5,"x",{"id":" UC9 ","title":7},{"title":"  "}])",
         {{std::nullopt, "par nom"}, {QString("UC9"), ""}},
         {{QString(""), "7"}}},
        {R"({"id":"UC1","title":"A"})", {}, {{QString("UC1"), "A"}}},
        {R"([{"id":"UC1","title":"A"})", {}, {{QString("UC1"), "A"}}},
        {"", {}, {{QString("UC1"), "A"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        TempStore store;
        store->setText("mirelo.hidden_channels.v1", c.stored);
        HiddenChannelsService hidden(store.reopen());
        hidden.ensureLoaded();
        for (const auto& [id, title] : c.hidden) {
            EXPECT_TRUE(hidden.isHiddenChannel(id, title)) << title.toStdString();
        }
        for (const auto& [id, title] : c.visible) {
            EXPECT_FALSE(hidden.isHiddenChannel(id, title)) << title.toStdString();
        }
    }

    TempStore store;
    store->setText("mirelo.hidden_channels.v1", "not json");
    HiddenChannelsService hidden(store.reopen());
    hidden.hide(channel("UC3", "C"));
    EXPECT_EQ(store->getText("mirelo.hidden_channels.v1"), R"([{"id":"UC3","title":"C"}])")
        << "a damaged value is replaced at the next hide";
}
