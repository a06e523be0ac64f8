#include "services/recommendations/radar_service.h"
#include "services/recommendations/radar_vocabulary.h"

#include <gtest/gtest.h>

using namespace mirelo;

namespace {

VideoItem video(const QString& id, const QString& title, const QString& author = "Chaîne") {
    VideoItem item;
    item.id = id;
    item.title = title;
    item.author = author;
    return item;
}

// Videos "{prefix}{n}" whose titles are one term each, "{prefix}term{n}", by channel "{prefix}{n}".
QList<VideoItem> numbered(const QString& prefix, int count) {
    QList<VideoItem> list;
    for (int n = 0; n < count; ++n) {
        const QString name = prefix + QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
        list.append(
            video(name, prefix + QStringLiteral("term%1").arg(n, 2, 10, QLatin1Char('0')), name));
    }
    return list;
}

} // namespace

TEST(RadarProfile, TitlesAreCutIntoTerms) {
    struct Case {
        QString title;
        QStringList terms;
    };
    const QList<Case> cases = {
        {"The best of the best PS5 games", {"best", "best", "ps5", "games"}},
        {"Élections 2024 : qu’est-ce qui change ?", {"élections", "2024", "change"}},
        {"Comment investir en bourse — guide pour débutants",
         {"comment", "investir", "bourse", "guide", "débutants"}},
        {"شرح الاستثمار في البورصة", {"شرح", "الاستثمار", "البورصة"}},
        {"Official video | YouTube", {}},
        {"Le la de un !! ?? 42", {}},
        {"   ", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RadarService::_terms(c.title), c.terms) << c.title.toStdString();
    }
    EXPECT_EQ(RadarVocabulary::stopWords().size(), 76);
}

TEST(RadarProfile, WeighsHistoryByPositionAndFavouritesAboveIt) {
    const QList<VideoItem> history = numbered("h", 31);
    QList<VideoItem> favorites = numbered("f", 21);
    favorites[0].author = "  Chaîne Favorite ";
    const RadarProfile profile = RadarService::_buildProfile(history, favorites);

    const auto topic = [&](const QString& term) {
        const double* weight = profile.topicWeights.find(term);
        return weight ? *weight : -1.0;
    };
    EXPECT_DOUBLE_EQ(topic("hterm00"), 1.0);
    EXPECT_DOUBLE_EQ(topic("hterm21"), 0.265) << "the 22nd entry";
    EXPECT_DOUBLE_EQ(topic("hterm22"), 0.25) << "the 23rd entry";
    EXPECT_DOUBLE_EQ(topic("hterm29"), 0.25) << "the 30th entry";
    EXPECT_EQ(topic("hterm30"), -1.0) << "the 31st entry is not read";
    EXPECT_DOUBLE_EQ(topic("fterm00"), 1.35);
    EXPECT_DOUBLE_EQ(topic("fterm19"), 0.875);
    EXPECT_EQ(topic("fterm20"), -1.0);
    EXPECT_DOUBLE_EQ(profile.favoriteTermWeights.value("fterm00"), 1.35);
    EXPECT_FALSE(profile.favoriteTermWeights.contains("hterm00"));
    EXPECT_DOUBLE_EQ(profile.authorWeights.value("chaîne favorite"), 1.8225);
    EXPECT_DOUBLE_EQ(profile.authorWeights.value("h00"), 1.0);
    EXPECT_EQ(profile.knownAuthors.size(), 30 + 20);
    EXPECT_EQ(profile.topTerms.first(3), QStringList({"fterm00", "fterm01", "fterm02"}));
    EXPECT_EQ(profile.currentAuthor, "h00");
    EXPECT_EQ(profile.currentTerms, QSet<QString>({"hterm00"}));
}

TEST(RadarProfile, RepeatedTermsCountTwiceAndChannelNamesAreNormalized) {
    const RadarProfile profile = RadarService::_buildProfile(
        {video("a", "The best of the best PS5 games", " Gaming FR "),
         video("b", "PS5 test", "gaming fr"), video("c", "Sans chaîne", "   ")},
        {});
    EXPECT_DOUBLE_EQ(*profile.topicWeights.find("best"), 2.0);
    EXPECT_DOUBLE_EQ(*profile.topicWeights.find("ps5"), 1.0 + 0.965);
    EXPECT_DOUBLE_EQ(profile.authorWeights.value("gaming fr"), 1.0 + 0.965);
    EXPECT_EQ(profile.knownAuthors, QSet<QString>({"gaming fr"})) << "a name of spaces is ignored";
    EXPECT_EQ(profile.topTerms.first(2), QStringList({"best", "ps5"}));
    EXPECT_EQ(profile.currentAuthor, "gaming fr");
}

TEST(RadarProfile, WithoutHistoryTheFirstFavouriteIsTheReference) {
    const RadarProfile profile = RadarService::_buildProfile(
        {}, {video("f", "Volcans d’Islande", "Géo Monde"), video("g", "Autre", "X")});
    EXPECT_EQ(profile.currentAuthor, "géo monde");
    EXPECT_EQ(profile.currentTerms, QSet<QString>({"volcans", "islande"}));
}

TEST(RadarProfile, InterestsOutsideTheListMeanAll) {
    EXPECT_EQ(RadarService::_normalizeInterest("  Musique "), "Musique");
    EXPECT_EQ(RadarService::_normalizeInterest("Technologie & IA"), "Technologie & IA");
    EXPECT_EQ(RadarService::_normalizeInterest("musique"), "Tous");
    EXPECT_EQ(RadarService::_normalizeInterest("Football"), "Tous");
    EXPECT_EQ(RadarService::_normalizeInterest(""), "Tous");
    EXPECT_EQ(RadarVocabulary::interestNames().size(), 12);
}

TEST(RadarProfile, QueriesFollowTheModeAndTheInterest) {
    const QList<VideoItem> history = {
        video("h1", "Minecraft survie hardcore épisode 12", "A"),
        video("h2", "Recette de la tarte aux pommes", "B"),
        video("h3", "Minecraft redstone", "C"),
        video("h4", "Quatrième vidéo ignorée", "D"),
    };
    const QList<VideoItem> favorites = {video("f1", "Les volcans d’Islande", "E"),
                                        video("f2", "Minecraft survie", "F")};
    const RadarProfile profile = RadarService::_buildProfile(history, favorites);
    ASSERT_EQ(profile.topTerms.first(3), QStringList({"minecraft", "survie", "volcans"}));

    struct Case {
        RadarSessionMode mode;
        QString interest;
        QStringList queries;
    };
    const QList<Case> cases = {
        {RadarSessionMode::normal,
         "Tous",
         {"minecraft survie hardcore épisode", "recette tarte pommes", "minecraft redstone",
          "volcans islande"}},
        {RadarSessionMode::relax,
         "Musique",
         {"musique artistes concert nouveautés relaxing",
          "minecraft survie hardcore épisode relaxing", "recette tarte pommes relaxing",
          "minecraft redstone relaxing"}},
        {RadarSessionMode::discovery,
         "Tous",
         {"minecraft survie minecraft survie hardcore épisode découverte nouvelles chaînes",
          "minecraft survie recette tarte pommes découverte nouvelles chaînes",
          "minecraft survie minecraft redstone découverte nouvelles chaînes",
          "minecraft survie volcans islande découverte nouvelles chaînes"}},
        {RadarSessionMode::learn,
         "Finance",
         {"finance investissement bourse ETF marchés financiers tutorial explained",
          "minecraft survie hardcore épisode tutorial explained",
          "recette tarte pommes tutorial explained", "minecraft redstone tutorial explained"}},
        {RadarSessionMode::shortVideos,
         "Inconnu",
         {"minecraft survie hardcore épisode court", "recette tarte pommes court",
          "minecraft redstone court", "volcans islande court"}},
    };
    for (const Case& c : cases) {
        const QString interest = RadarService::_normalizeInterest(c.interest);
        EXPECT_EQ(RadarService::_buildQueries(profile, c.mode, interest), c.queries)
            << radarSessionModeName(c.mode).toStdString() << " " << c.interest.toStdString();
    }
}

TEST(RadarProfile, QueriesFallBackOnTopTermsAndDropRepeats) {
    // One usable seed: the top terms complete the list; a repeated query is kept once.
    const RadarProfile one =
        RadarService::_buildProfile({video("h1", "Volcans"), video("h2", "Volcans")}, {});
    EXPECT_EQ(RadarService::_buildQueries(one, RadarSessionMode::longFormat, "Tous"),
              QStringList({"volcans long format"}));
    // A single top term gives no discovery prefix.
    EXPECT_EQ(RadarService::_buildQueries(one, RadarSessionMode::discovery, "Tous"),
              QStringList({"volcans découverte nouvelles chaînes"}));
    // No usable term anywhere and no interest: no query at all.
    const RadarProfile none =
        RadarService::_buildProfile({video("h1", "Le la de !!"), video("h2", "???")}, {});
    EXPECT_TRUE(RadarService::_buildQueries(none, RadarSessionMode::normal, "Tous").isEmpty());
    EXPECT_EQ(RadarService::_buildQueries(none, RadarSessionMode::normal, "Politique"),
              QStringList({"politique géopolitique actualité gouvernement élections"}));
}

TEST(RadarProfile, TheFingerprintChangesWithEveryInput) {
    const QList<VideoItem> history = {video("h1", "a"), video("h2", "b")};
    const QList<VideoItem> favorites = {video("f1", "c")};
    const QMap<QString, qint64> dismissed = {{"d1", 5}};
    const QMap<QString, qint64> reduced = {{"chaîne", 2}};
    const auto print = [&](const QList<VideoItem>& h, const QList<VideoItem>& f,
                           const QMap<QString, qint64>& d, const QMap<QString, qint64>& r,
                           int hidden, YoungAudienceLevel young) {
        return RadarService::_fingerprint(h, f, d, r, hidden, young);
    };
    const QString base = print(history, favorites, dismissed, reduced, 3, YoungAudienceLevel::off);
    EXPECT_EQ(base, "h1;h2;|;f1;|;d1;|;chaîne:2|hidden:3|young:0");
    EXPECT_EQ(base, print(history, favorites, dismissed, reduced, 3, YoungAudienceLevel::off));

    QList<VideoItem> reordered = {history[1], history[0]};
    const QStringList changed = {
        print(reordered, favorites, dismissed, reduced, 3, YoungAudienceLevel::off),
        print(history, {}, dismissed, reduced, 3, YoungAudienceLevel::off),
        print(history, favorites, {{"d1", 5}, {"d2", 6}}, reduced, 3, YoungAudienceLevel::off),
        print(history, favorites, dismissed, {{"chaîne", 3}}, 3, YoungAudienceLevel::off),
        print(history, favorites, dismissed, reduced, 4, YoungAudienceLevel::off),
        print(history, favorites, dismissed, reduced, 3, YoungAudienceLevel::strict),
    };
    for (const QString& other : changed) {
        EXPECT_NE(other, base) << other.toStdString();
    }
    // Only the first 20 entries count.
    QList<VideoItem> long1 = numbered("h", 21);
    QList<VideoItem> long2 = long1;
    long2[20].id = "other";
    EXPECT_EQ(print(long1, {}, {}, {}, 0, YoungAudienceLevel::off),
              print(long2, {}, {}, {}, 0, YoungAudienceLevel::off));
}
