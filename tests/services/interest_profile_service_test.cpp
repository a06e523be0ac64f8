#include "core/failure.h"
#include "core/json.h"
#include "core/log.h"
#include "services/recommendations/interest_profile_service.h"
#include "support/qt_printers.h"
#include "support/store_write_lock.h"
#include "support/temp_store.h"

#include <QDateTime>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace mirelo;
using mirelo::test::TempStore;

namespace {

const QString feedbackKey = "mirelo.interest_feedback.v1";
const QString videoOverridesKey = "mirelo.interest_video_category_overrides.v1";
const QString channelOverridesKey = "mirelo.interest_channel_category_overrides.v1";
const QString activeCategoryKey = "mirelo.interest_active_category.v1";

VideoItem video(const QString& id, const QString& title, const QString& author = "Auteur",
                std::optional<QString> channelId = std::nullopt) {
    VideoItem item;
    item.id = id;
    item.title = title;
    item.author = author;
    item.channelId = std::move(channelId);
    return item;
}

InterestFeedbackEntry entry(const VideoItem& video, const QString& category, int rating,
                            qint64 updatedAt, bool notInterested = false) {
    return {video, category, rating, rating <= 2, notInterested, updatedAt};
}

// The stored form of the feedback: groups in the given order, each entry under its video id.
QString feedbackText(const QList<QPair<QString, QList<InterestFeedbackEntry>>>& groups) {
    OrderedJson object = OrderedJson::object();
    for (const auto& [name, entries] : groups) {
        OrderedJson group = OrderedJson::object();
        for (const InterestFeedbackEntry& e : entries) {
            group[e.video.id.toStdString()] = e.toJson();
        }
        object[name.toStdString()] = group;
    }
    return QString::fromStdString(object.dump());
}

// Group name -> video ids, in memory order.
QList<QPair<QString, QStringList>> groupsOf(const InterestProfileService& service) {
    QList<QPair<QString, QStringList>> groups;
    for (const QString& name : service.feedbackByCategory().keys()) {
        groups.append({name, service.feedbackByCategory().find(name)->keys()});
    }
    return groups;
}

const InterestFeedbackEntry* entryIn(const InterestProfileService& service, const QString& group,
                                     const QString& id) {
    const auto* found = service.feedbackByCategory().find(group);
    return found ? found->find(id) : nullptr;
}

using Groups = QList<QPair<QString, QStringList>>;

class InterestProfileServiceTest : public ::testing::Test {
protected:
    // A service over what the store holds now, as at a fresh start of the application.
    InterestProfileService& started() {
        _service = std::make_unique<InterestProfileService>(store.reopen());
        return *_service;
    }
    InterestProfileService& restart() {
        started().ensureLoaded();
        return *_service;
    }
    Json stored(const QString& key) { return Json::parse(store->getText(key)->toStdString()); }

    TempStore store;
    std::unique_ptr<InterestProfileService> _service;
};

} // namespace

TEST_F(InterestProfileServiceTest, ForcedVideoCategoryWinsOverChannelWhichWinsOverDetection) {
    InterestProfileService& profile = restart();
    QSignalSpy revisions(&profile, &InterestProfileService::revisionChanged);
    const VideoItem survival = video("a", "Minecraft survie", "Chaîne Un", "UC1");
    const VideoItem sameChannel = video("b", "Recette de crêpes", "Autre nom", "UC1");

    EXPECT_EQ(profile.classifyVideo(survival), "Jeux vidéo");
    EXPECT_EQ(profile.manualCategoryFor(survival), std::nullopt);

    profile.setChannelCategoryOverride(survival, "Finance");
    EXPECT_EQ(profile.classifyVideo(survival), "Finance");
    EXPECT_EQ(profile.classifyVideo(sameChannel), "Finance");
    EXPECT_EQ(profile.channelCategoryOverride(survival), "Finance");
    EXPECT_EQ(profile.videoCategoryOverride(survival), std::nullopt);

    profile.setVideoCategoryOverride(survival, "Islam");
    EXPECT_EQ(profile.classifyVideo(survival), "Islam");
    EXPECT_EQ(profile.classifyVideo(sameChannel), "Finance");
    EXPECT_EQ(profile.classifyVideoAutomatically(survival), "Jeux vidéo");

    InterestProfileService& reopened = restart();
    EXPECT_EQ(reopened.classifyVideo(survival), "Islam");
    EXPECT_EQ(reopened.classifyVideo(sameChannel), "Finance");

    // Names outside the nine assignable categories go back to automatic filing.
    for (const QString name : {"Tous", "Autres", "Horreur", "Cuisine", ""}) {
        reopened.setVideoCategoryOverride(survival, "Islam");
        reopened.setVideoCategoryOverride(survival, name);
        EXPECT_EQ(reopened.videoCategoryOverride(survival), std::nullopt) << name.toStdString();
    }
    reopened.setChannelCategoryOverride(survival, std::nullopt);
    EXPECT_EQ(reopened.classifyVideo(survival), "Jeux vidéo");
    EXPECT_EQ(reopened.classifyVideo(sameChannel), "Autres");
    EXPECT_EQ(restart().classifyVideo(survival), "Jeux vidéo");
    EXPECT_EQ(stored(videoOverridesKey), Json::object());
    EXPECT_EQ(stored(channelOverridesKey), Json::object());
    EXPECT_EQ(revisions.count(), 2);
}

TEST(InterestProfileService, ChannelLookupKeys) {
    const std::pair<VideoItem, QStringList> cases[] = {
        {video("v", "", "Le Monde", "UC1"), {"id:UC1", "name:le monde"}},
        {video("v", "", "  L'Équipe!  ", " UC2 "), {"id:UC2", "name:l équipe"}},
        {video("v", "", "Le Monde", "   "), {"name:le monde"}},
        {video("v", "", " ?! ", "UC3"), {"id:UC3"}},
        {video("v", "", ""), {}},
    };
    for (const auto& [item, keys] : cases) {
        EXPECT_EQ(InterestProfileService::channelLookupKeys(item), keys);
    }
}

TEST_F(InterestProfileServiceTest, ChannelOverrideTriesEachLookupKeyForAnAssignableCategory) {
    struct Case {
        const char* stored;
        std::optional<QString> expected;
    };
    const Case cases[] = {
        {R"({"id:UC1":"Tous","name:le monde":"Politique"})", "Politique"},
        {R"({"id:UC1":"Finance","name:le monde":"Politique"})", "Finance"},
        {R"({"id:UC1":"Horreur"})", "Paranormal"},
        {R"({"id:UC1":"Autres","name:le monde":"Cuisine"})", std::nullopt},
        {R"({"id:UC2":"Finance"})", std::nullopt},
    };
    const VideoItem news = video("v", "Journal", "Le Monde", "UC1");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        store->setText(channelOverridesKey, c.stored);
        EXPECT_EQ(restart().channelCategoryOverride(news), c.expected);
    }
}

TEST_F(InterestProfileServiceTest, RatingIsClampedAndKeepsOrClearsTheMarks) {
    const VideoItem game = video("a", "Minecraft survie");
    store->setText(feedbackKey,
                   feedbackText({{"Jeux vidéo", {entry(game, "Jeux vidéo", 5, 10, true)}}}));
    InterestProfileService& profile = restart();
    QSignalSpy revisions(&profile, &InterestProfileService::revisionChanged);

    struct Step {
        int given;
        int rating;
        bool badQuality;
        bool notInterested;
    };
    const Step steps[] = {
        {3, 3, false, true},  {2, 2, true, true},  {4, 4, false, false},
        {3, 3, false, false}, {0, 1, true, false}, {9, 5, false, false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.given);
        const qint64 before = QDateTime::currentMSecsSinceEpoch();
        profile.rateVideo(game, step.given, "Tous");
        const InterestFeedbackEntry* rated = entryIn(profile, "Jeux vidéo", "a");
        ASSERT_TRUE(rated);
        EXPECT_EQ(rated->category, "Jeux vidéo");
        EXPECT_EQ(rated->rating, step.rating);
        EXPECT_EQ(rated->badQuality, step.badQuality);
        EXPECT_EQ(rated->notInterested, step.notInterested);
        EXPECT_GE(rated->updatedAt, before);
        EXPECT_LE(rated->updatedAt, QDateTime::currentMSecsSinceEpoch());
    }
    EXPECT_EQ(revisions.count(), 6);
    EXPECT_EQ(profile.revision(), 6);

    // A rating in an explicit category leaves the video's other entries alone.
    profile.rateVideo(game, 2, "Finance");
    EXPECT_EQ(profile.ratingFor(game, "Finance"), 2);
    EXPECT_EQ(profile.ratingFor(game, "Tous"), 5);
    EXPECT_EQ(profile.ratingFor(game, "Autres"), 5);
    EXPECT_EQ(profile.ratingFor(game, "Islam"), 0);
    const InterestFeedbackEntry written = *entryIn(profile, "Finance", "a");

    InterestProfileService& reopened = restart();
    EXPECT_EQ(groupsOf(reopened), Groups({{"Jeux vidéo", {"a"}}, {"Finance", {"a"}}}));
    EXPECT_EQ(reopened.ratingFor(game, "Jeux vidéo"), 5);
    EXPECT_EQ(*entryIn(reopened, "Finance", "a"), written);
}

TEST_F(InterestProfileServiceTest, MatchesCategoryByFilterGroupOrClassification) {
    InterestProfileService& profile = restart();
    const VideoItem unfiled = video("r", "Recette de crêpes");
    EXPECT_EQ(profile.classifyVideo(unfiled), "Autres");
    EXPECT_TRUE(profile.matchesCategory(unfiled, "Autres"));
    EXPECT_TRUE(profile.matchesCategory(unfiled, "Tous"));
    EXPECT_FALSE(profile.matchesCategory(unfiled, "Football"));

    profile.rateVideo(unfiled, 4, "Football");
    EXPECT_TRUE(profile.matchesCategory(unfiled, "Football"));
    EXPECT_TRUE(profile.matchesCategory(unfiled, "Autres"));
    EXPECT_EQ(profile.classifyVideo(unfiled), "Autres");
}

TEST_F(InterestProfileServiceTest, ForcingAVideoRefilesItsFeedbackKeepingTheNewestEntry) {
    const VideoItem game = video("a", "Minecraft survie");
    const VideoItem other = video("b", "Bourse et ETF");
    const VideoItem plain = video("p", "Recette de crêpes");
    store->setText(
        feedbackKey,
        feedbackText({
            {"Jeux vidéo", {entry(game, "Jeux vidéo", 2, 100)}},
            {"Finance", {entry(game, "Finance", 5, 300), entry(other, "Finance", 3, 50)}},
            {"Cuisine", {entry(game, "Cuisine", 1, 300)}},
            {"Politique", {entry(plain, "Politique", 4, 10)}},
        }));
    InterestProfileService& profile = restart();
    Log::Capture log;

    profile.setVideoCategoryOverride(game, "Islam");
    EXPECT_EQ(groupsOf(profile),
              Groups({{"Finance", {"b"}}, {"Politique", {"p"}}, {"Islam", {"a"}}}));
    const InterestFeedbackEntry* moved = entryIn(profile, "Islam", "a");
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved->category, "Islam");
    EXPECT_EQ(moved->rating, 5); // the first of the two newest groups met
    EXPECT_EQ(moved->updatedAt, 300);

    profile.setVideoCategoryOverride(game, std::nullopt);
    profile.setVideoCategoryOverride(plain, "Tous");
    EXPECT_EQ(groupsOf(profile),
              Groups({{"Finance", {"b"}}, {"Jeux vidéo", {"a"}}, {"Autres", {"p"}}}));
    EXPECT_EQ(entryIn(profile, "Autres", "p")->category, "Autres");
    EXPECT_EQ(log.lines(), QStringList({"[INTEREST][18.7.25] vidéo a -> Islam",
                                        "[INTEREST][18.7.25] vidéo a -> Auto (Jeux vidéo)",
                                        "[INTEREST][18.7.25] vidéo p -> Auto (Autres)"}));
    EXPECT_EQ(groupsOf(restart()),
              Groups({{"Finance", {"b"}}, {"Jeux vidéo", {"a"}}, {"Autres", {"p"}}}));
}

TEST_F(InterestProfileServiceTest, ForcingAChannelRehomesTheFeedbackOfThatChannelOnly) {
    const VideoItem shown = video("s", "Minecraft", "Chaîne Un", "UC1");
    const VideoItem game = video("a", "Fortnite", "Chaîne Un", "UC1");
    const VideoItem plain = video("b", "Recette", "Renommée", " UC1 ");
    const VideoItem noId = video("c", "Roblox", "chaîne  un!");
    const VideoItem namesake = video("d", "Xbox", "Chaîne Un", "UC2");
    const VideoItem forced = video("e", "Gameplay", "Chaîne Un", "UC1");
    store->setText(videoOverridesKey, R"({"e":"Islam"})");
    store->setText(feedbackKey,
                   feedbackText({
                       {"Jeux vidéo",
                        {entry(game, "Jeux vidéo", 4, 1), entry(noId, "Jeux vidéo", 4, 1),
                         entry(namesake, "Jeux vidéo", 4, 1)}},
                       {"Autres", {entry(plain, "Autres", 3, 1)}},
                       {"Islam", {entry(forced, "Islam", 5, 1)}},
                   }));
    InterestProfileService& profile = restart();
    Log::Capture log;

    profile.setChannelCategoryOverride(shown, "Finance");
    EXPECT_EQ(profile.channelCategoryOverrides(),
              (QHash<QString, QString>{{"id:UC1", "Finance"}, {"name:chaîne un", "Finance"}}));
    EXPECT_EQ(groupsOf(profile),
              Groups({{"Jeux vidéo", {"d"}}, {"Finance", {"a", "c", "b"}}, {"Islam", {"e"}}}));
    EXPECT_EQ(entryIn(profile, "Finance", "b")->category, "Finance");

    profile.setChannelCategoryOverride(shown, std::nullopt);
    EXPECT_TRUE(profile.channelCategoryOverrides().isEmpty());
    EXPECT_EQ(groupsOf(profile),
              Groups({{"Jeux vidéo", {"d", "a", "c"}}, {"Autres", {"b"}}, {"Islam", {"e"}}}));
    EXPECT_EQ(log.lines(), QStringList({"[INTEREST][18.7.25] chaîne Chaîne Un -> Finance",
                                        "[INTEREST][18.7.25] chaîne Chaîne Un -> Auto"}));
    EXPECT_EQ(profile.revision(), 2);
}

TEST_F(InterestProfileServiceTest, StoresEachKeyInItsShape) {
    InterestProfileService& profile = restart();
    const VideoItem news = video("n", "Journal", "Le Monde", "UC1");
    profile.setChannelCategoryOverride(news, "Politique");
    profile.setVideoCategoryOverride(news, "Finance");
    profile.rateVideo(news, 4, "Tous");

    EXPECT_EQ(stored(videoOverridesKey), Json::parse(R"({"n":"Finance"})"));
    EXPECT_EQ(stored(channelOverridesKey),
              Json::parse(R"({"id:UC1":"Politique","name:le monde":"Politique"})"));
    const Json feedback = stored(feedbackKey);
    ASSERT_TRUE(feedback.contains("Finance"));
    const Json& storedEntry = feedback["Finance"]["n"];
    EXPECT_EQ(storedEntry["video"], Json(news.toJson()));
    EXPECT_EQ(storedEntry["category"], "Finance");
    EXPECT_EQ(storedEntry["rating"], 4);
    EXPECT_EQ(storedEntry["badQuality"], false);
    EXPECT_EQ(storedEntry["notInterested"], false);
    EXPECT_TRUE(storedEntry["updatedAt"].is_number_integer());
}

TEST_F(InterestProfileServiceTest, LoadsTheActiveCategoryAndRewritesHorreur) {
    struct Case {
        std::optional<PreferenceValue> stored;
        QString active;
        std::optional<PreferenceValue> storedAfter;
    };
    const Case cases[] = {
        {std::nullopt, "Tous", std::nullopt},
        {QString("Horreur"), "Paranormal", QString("Paranormal")},
        {QString("Tous"), "Tous", QString("Tous")},
        {QString("Football"), "Football", QString("Football")},
        {QString("Autres"), "Tous", QString("Autres")},
        {QString("football"), "Tous", QString("football")},
        {qint64(3), "Tous", qint64(3)},
    };
    for (const Case& c : cases) {
        if (c.stored) {
            store->set(activeCategoryKey, *c.stored);
        } else {
            store->remove(activeCategoryKey);
        }
        InterestProfileService& profile = started();
        EXPECT_EQ(profile.activeCategory(), "Tous");
        profile.ensureLoaded();
        EXPECT_EQ(profile.activeCategory(), c.active);
        EXPECT_EQ(store->value(activeCategoryKey), c.storedAfter);
    }
}

TEST_F(InterestProfileServiceTest, DamagedOverrideMapsGiveAnEmptyMapAndUnknownNamesAreDropped) {
    struct Case {
        std::optional<PreferenceValue> stored;
        QHash<QString, QString> expected;
    };
    const Case cases[] = {
        {std::nullopt, {}},
        {QString(""), {}},
        {QString("   "), {}},
        {QString("{"), {}},
        {QString("[]"), {}},
        {QString(R"("Finance")"), {}},
        {QString("null"), {}},
        {qint64(7), {}},
        {QStringList{R"({"a":"Finance"})"}, {}},
        {QString(R"({"a":"Horreur","b":"Cuisine","c":5,"d":"Tous","e":"Autres","f":"Finance",)"
                 R"("g":null,"h":["Islam"]})"),
         {{"a", "Paranormal"}, {"f", "Finance"}}},
    };
    for (const QString& key : {videoOverridesKey, channelOverridesKey}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(qPrintable(key));
            if (c.stored) {
                store->set(key, *c.stored);
            } else {
                store->remove(key);
            }
            Log::Capture log;
            InterestProfileService& profile = restart();
            EXPECT_EQ(key == videoOverridesKey ? profile.videoCategoryOverrides()
                                               : profile.channelCategoryOverrides(),
                      c.expected);
            EXPECT_TRUE(log.lines().isEmpty());
        }
        store->remove(key);
    }
}

TEST_F(InterestProfileServiceTest, DamagedFeedbackIsSkippedEntryByEntryOrStopsTheLoadWhole) {
    const VideoItem first = video("a", "Match du PSG");
    const VideoItem second = video("c", "Recette");
    const std::string firstEntry = entry(first, "Football", 4, 1).toJson().dump();
    const std::string secondEntry = entry(second, "Cuisine", 2, 1).toJson().dump();
    const QString mixed = QString::fromStdString(
        R"({"Football":{"k1":)" + firstEntry +
        R"(,"k2":"x","k3":{"video":"nope"},"k4":{"rating":5},"k5":null},"Finance":[1],)"
        R"("Islam":{},"Politique":{"k6":{"video":{"title":"Sans id"}}},"Documentaires":3,)"
        R"("Cuisine":{"zz":)" +
        secondEntry + "}}");
    struct Case {
        PreferenceValue stored;
        Groups groups;
        bool stopped;
    };
    const Case cases[] = {
        {QString(""), {}, false},
        {QString("  "), {}, false},
        {QString("{"), {}, true},
        {QString("[]"), {}, true},
        {QString("42"), {}, true},
        {qint64(42), {}, true},
        {mixed, {{"Football", {"a"}}, {"Cuisine", {"c"}}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::holds_alternative<QString>(c.stored)
                         ? qPrintable(std::get<QString>(c.stored))
                         : "not a text");
        store->setText(videoOverridesKey, R"({"x":"Finance"})");
        store->set(feedbackKey, c.stored);
        Log::Capture log;
        InterestProfileService& profile = restart();
        EXPECT_EQ(groupsOf(profile), c.groups);
        EXPECT_EQ(profile.videoCategoryOverrides().value("x"), "Finance");
        const bool logged = log.contains("[INTEREST][18.7.23] chargement ignoré: ");
        EXPECT_EQ(logged, c.stopped);
        EXPECT_EQ(log.lines().size(), c.stopped ? 1 : 0);
    }

    // Unknown group names are kept in memory and written back with the next change.
    restart().rateVideo(first, 5, "Tous");
    EXPECT_EQ(groupsOf(restart()), Groups({{"Football", {"a"}}, {"Cuisine", {"c"}}}));
    EXPECT_EQ(entryIn(*_service, "Football", "a")->rating, 5);
}

TEST_F(InterestProfileServiceTest, MigratesHorreurFeedbackToParanormalOnce) {
    const VideoItem a = video("a", "Maison");
    const VideoItem b = video("b", "Grenier");
    const VideoItem c = video("c", "Cave");
    const VideoItem d = video("d", "Match");
    store->setText(
        feedbackKey,
        feedbackText({
            {"Paranormal", {entry(a, "Paranormal", 5, 500), entry(b, "Paranormal", 1, 100)}},
            {"Horreur",
             {entry(a, "Horreur", 2, 400), entry(b, "Horreur", 3, 200),
              entry(c, "Horreur", 4, 50)}},
            {"Football", {entry(d, "Horreur", 4, 10)}},
        }));
    Log::Capture log;
    InterestProfileService& profile = restart();
    EXPECT_EQ(groupsOf(profile), Groups({{"Paranormal", {"a", "b", "c"}}, {"Football", {"d"}}}));
    EXPECT_EQ(entryIn(profile, "Paranormal", "a")->rating, 5);
    EXPECT_EQ(entryIn(profile, "Paranormal", "b")->rating, 3);
    EXPECT_EQ(entryIn(profile, "Paranormal", "b")->category, "Paranormal");
    EXPECT_EQ(entryIn(profile, "Paranormal", "c")->updatedAt, 50);
    EXPECT_EQ(entryIn(profile, "Football", "d")->category, "Paranormal");
    EXPECT_EQ(profile.revision(), 0);
    EXPECT_EQ(log.lines(),
              QStringList({"[INTEREST][18.7.23d] 3 feedback(s) Horreur migré(s) vers Paranormal"}));
    EXPECT_FALSE(store->getText(feedbackKey)->contains("Horreur"));

    Log::Capture again;
    EXPECT_EQ(groupsOf(restart()), Groups({{"Paranormal", {"a", "b", "c"}}, {"Football", {"d"}}}));
    EXPECT_TRUE(again.lines().isEmpty());
}

TEST_F(InterestProfileServiceTest, RefilesAutresFeedbackThatNowHasACategory) {
    const VideoItem game = video("g", "Minecraft");
    const VideoItem forced = video("o", "Recette");
    const VideoItem channel = video("h", "Recette", "Chaîne", "UC9");
    const VideoItem plain = video("r", "Recette");
    const VideoItem newer = video("n", "Fortnite");
    store->setText(videoOverridesKey, R"({"o":"Islam"})");
    store->setText(channelOverridesKey, R"({"id:UC9":"Horreur"})");
    store->setText(feedbackKey, feedbackText({
                                    {"Jeux vidéo", {entry(newer, "Jeux vidéo", 5, 900)}},
                                    {"Autres",
                                     {entry(game, "Autres", 4, 1), entry(forced, "Autres", 3, 1),
                                      entry(channel, "Autres", 2, 1), entry(plain, "Autres", 1, 1),
                                      entry(newer, "Autres", 1, 900)}},
                                }));
    Log::Capture log;
    InterestProfileService& profile = restart();
    EXPECT_EQ(groupsOf(profile), Groups({{"Jeux vidéo", {"n", "g"}},
                                         {"Autres", {"r"}},
                                         {"Islam", {"o"}},
                                         {"Paranormal", {"h"}}}));
    EXPECT_EQ(entryIn(profile, "Jeux vidéo", "n")->rating, 5);
    EXPECT_EQ(entryIn(profile, "Jeux vidéo", "g")->category, "Jeux vidéo");
    EXPECT_EQ(entryIn(profile, "Paranormal", "h")->category, "Paranormal");
    EXPECT_EQ(log.lines(), QStringList({"[INTEREST][18.7.23a] 4 feedback(s) Autres reclassé(s)"}));
    EXPECT_EQ(groupsOf(restart()), groupsOf(profile));

    // A group left empty disappears.
    store->setText(feedbackKey, feedbackText({{"Autres", {entry(game, "Autres", 4, 1)}}}));
    EXPECT_EQ(groupsOf(restart()), Groups({{"Jeux vidéo", {"g"}}}));
}

TEST_F(InterestProfileServiceTest, ReadsTheStoreOnceAndChangesNeverLoseStoredFeedback) {
    const VideoItem game = video("a", "Minecraft");
    const VideoItem news = video("b", "Journal");
    store->setText(videoOverridesKey, R"({"a":"Finance"})");
    store->setText(feedbackKey, feedbackText({{"Finance", {entry(game, "Finance", 4, 1)}}}));

    InterestProfileService& profile = started();
    EXPECT_FALSE(profile.isLoaded());
    EXPECT_EQ(profile.classifyVideo(game), "Jeux vidéo");
    EXPECT_EQ(profile.ratingFor(game, "Finance"), 0);

    // The first change loads what is stored before it writes.
    profile.rateVideo(news, 5, "Politique");
    EXPECT_TRUE(profile.isLoaded());
    EXPECT_EQ(profile.classifyVideo(game), "Finance");
    EXPECT_EQ(groupsOf(restart()), Groups({{"Finance", {"a"}}, {"Politique", {"b"}}}));

    store->setText(videoOverridesKey, R"({"a":"Islam"})");
    _service->ensureLoaded();
    EXPECT_EQ(_service->classifyVideo(game), "Finance");
}

TEST_F(InterestProfileServiceTest, AFailingWriteStopsTheLoadButKeepsWhatWasRead) {
    store->setText(activeCategoryKey, "Horreur");
    store->setText(videoOverridesKey, R"({"a":"Finance"})");
    InterestProfileService& profile = started();
    Log::Capture log;
    {
        mirelo::test::StoreWriteLock lock(store.path());
        profile.ensureLoaded();
    }
    EXPECT_EQ(profile.activeCategory(), "Paranormal");
    EXPECT_TRUE(profile.videoCategoryOverrides().isEmpty());
    ASSERT_FALSE(log.lines().isEmpty());
    EXPECT_EQ(log.lines().last(),
              "[INTEREST][18.7.23] chargement ignoré: Impossible d’enregistrer : les données sont "
              "utilisées par un autre programme. Tes changements ne seront pas conservés.");

    // Not read again in this process; the next start reads everything.
    profile.ensureLoaded();
    EXPECT_TRUE(profile.videoCategoryOverrides().isEmpty());
    EXPECT_EQ(restart().videoCategoryOverrides().value("a"), "Finance");
    EXPECT_EQ(store->getText(activeCategoryKey), "Paranormal");
}

TEST_F(InterestProfileServiceTest, AFailingWriteIsReportedAfterTheChangeWasPublished) {
    InterestProfileService& profile = restart();
    const VideoItem game = video("a", "Minecraft");
    QSignalSpy revisions(&profile, &InterestProfileService::revisionChanged);
    {
        mirelo::test::StoreWriteLock lock(store.path());
        EXPECT_THROW(profile.rateVideo(game, 4, "Tous"), Failure);
    }
    EXPECT_EQ(profile.ratingFor(game, "Tous"), 4);
    EXPECT_EQ(revisions.count(), 1);
    EXPECT_FALSE(store->value(feedbackKey));
}
