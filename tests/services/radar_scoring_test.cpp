#include "services/recommendations/radar_service.h"

#include <gtest/gtest.h>

using namespace mirelo;
using namespace std::chrono_literals;

namespace {

using Parts = QList<QPair<QString, int>>;

VideoItem video(const QString& id, const QString& title, const QString& author,
                std::optional<std::chrono::milliseconds> duration = std::nullopt) {
    VideoItem item;
    item.id = id;
    item.title = title;
    item.author = author;
    item.duration = duration;
    return item;
}

Parts parts(int topic, int habits, int favorites, int discovery, int session) {
    return {{"Sujet", topic},
            {"Habitudes", habits},
            {"Favoris", favorites},
            {"Découverte", discovery},
            {"Session", session}};
}

// minecraft 2.35, redstone and tutorial 1.35 (also in the favourites), survie and hardcore 1.0,
// recette, tarte and pommes 0.965; channels gamma 1.8225, alpha 1.0, beta 0.965. The current video
// is Alpha's "Minecraft survie hardcore".
RadarProfile library() {
    return RadarService::_buildProfile({video("h0", "Minecraft survie hardcore", "Alpha"),
                                        video("h1", "Recette tarte pommes", "Beta")},
                                       {video("f0", "Minecraft redstone tutorial", "Gamma")});
}

QStringList ids(const QList<RadarRecommendation>& list) {
    QStringList result;
    for (const RadarRecommendation& recommendation : list) {
        result.append(recommendation.video.id);
    }
    return result;
}

// Everything a feed shows, to compare two feeds as a whole.
QString describe(const RadarFeed& feed) {
    QStringList lines;
    const auto add = [&](const QString& name, const QList<RadarRecommendation>& list) {
        for (const RadarRecommendation& r : list) {
            QStringList partTexts;
            for (const auto& [label, value] : r.scoreParts) {
                partTexts.append(label + QLatin1Char('=') + QString::number(value));
            }
            lines.append(
                QStringLiteral("%1 %2 %3 %4 %5")
                    .arg(name, r.video.id)
                    .arg(r.score)
                    .arg(r.reasons.join(QLatin1Char('/')), partTexts.join(QLatin1Char(','))));
        }
    };
    add("forYou", feed.forYou);
    add("continueTopic", feed.continueTopic);
    add("discovery", feed.discovery);
    for (const auto& [name, list] : feed.categories) {
        add(name, list);
    }
    return lines.join(QLatin1Char('\n'));
}

RadarService::Inputs inputs(const RadarProfile& profile,
                            RadarSessionMode mode = RadarSessionMode::normal, quint32 seed = 7) {
    RadarService::Inputs in;
    in.mode = mode;
    in.interest = "Tous";
    in.profile = profile;
    in.seed = seed;
    return in;
}

const QDateTime now = QDateTime(QDate(2025, 3, 14), QTime(20, 0));

} // namespace

TEST(RadarScoring, EachPartOfTheScoreAndItsReasons) {
    struct Case {
        RadarSessionMode mode;
        VideoItem video;
        QMap<QString, qint64> reduced;
        int score;
        QStringList reasons;
        Parts parts;
        RadarLane lane;
        QStringList matched;
        bool isNewChannel;
    };
    const QList<Case> cases = {
        // A known channel, no common term, 12 minutes: the channel's weight and 15.
        {RadarSessionMode::normal,
         video("a", "Documentaire sur les volcans", "Beta", 12min),
         {},
         11 + 15,
         {"Chaîne proche de tes habitudes"},
         parts(0, 11, 0, 0, 3),
         RadarLane::forYou,
         {},
         false},
        // The current video's channel and terms: round(3.35 / 2.35 × 13) = 19.
        {RadarSessionMode::normal,
         video("b", "Minecraft hardcore 100 jours", "Alpha", 25min),
         {},
         19 + 11 + 10 + 3 + 8 + 12,
         {"Proche de ce que tu regardes maintenant", "Thèmes communs : minecraft, hardcore",
          "Chaîne proche de tes habitudes", "Sujet proche de tes favoris"},
         parts(19, 11, 10, 0, 11),
         RadarLane::continueTopic,
         {"minecraft", "hardcore"},
         false},
        // A new channel on favourite terms in discovery mode: 8 + 10 more, 2 for the mode, and
        // the favourites' part capped at 15.
        {RadarSessionMode::discovery,
         video("c", "Redstone tutorial avancé", "Delta"),
         {},
         15 + 0 + 15 + 8 + 0 + 2 + 12 + 10,
         {"Thèmes communs : redstone, tutorial", "Sujet proche de tes favoris",
          "Nouvelle chaîne pour toi"},
         parts(15, 0, 15, 8, 2),
         RadarLane::discovery,
         {"redstone", "tutorial"},
         true},
        // A new channel with no term of the profile stays out of the discovery lane.
        {RadarSessionMode::discovery,
         video("d", "Volcans d’Islande", "Epsilon", 10min),
         {},
         8 + 3 + 2 + 12 + 10,
         {"Nouvelle chaîne pour toi"},
         parts(0, 0, 0, 8, 5),
         RadarLane::forYou,
         {},
         true},
        // A learning word in learn mode and 15 minutes.
        {RadarSessionMode::learn,
         video("e", "Tutorial recette tarte", "Beta", 15min),
         {},
         18 + 11 + 10 + 5 + 12 + 12,
         {"Thèmes communs : tutorial, recette, tarte", "Chaîne proche de tes habitudes",
          "Sujet proche de tes favoris"},
         parts(18, 11, 10, 0, 17),
         RadarLane::forYou,
         {"tutorial", "recette", "tarte"},
         false},
        // Three show-less requests cost 30, not 36; the channel is matched whatever its case.
        {RadarSessionMode::shortVideos,
         video("f", "Recette tarte", " BETA ", 5min),
         {{"beta", 3}},
         11 + 11 + 15 - 30 + 12,
         {"Thèmes communs : recette, tarte", "Chaîne proche de tes habitudes",
          "Durée adaptée au mode Courtes vidéos", "Score réduit selon ton feedback précédent"},
         parts(11, 11, 0, 0, 15) + Parts{{"Feedback", -30}},
         RadarLane::forYou,
         {"recette", "tarte"},
         false},
        // A relaxing word in relax mode, but an hour is too long for it.
        {RadarSessionMode::relax,
         video("g", "Musique calme piano", "Zeta", 60min),
         {},
         8 + 2 + 10 + 12,
         {"Nouvelle chaîne pour toi"},
         parts(0, 0, 0, 8, 12),
         RadarLane::forYou,
         {},
         true},
        // Long format; a video without a channel name is no new channel and no one's.
        {RadarSessionMode::longFormat,
         video("h", "Hardcore survie film", "", 45min),
         {},
         11 + 15 + 8 + 12,
         {"Proche de ce que tu regardes maintenant", "Thèmes communs : hardcore, survie",
          "Long format adapté à cette session"},
         parts(11, 0, 0, 0, 23),
         RadarLane::continueTopic,
         {"hardcore", "survie"},
         false},
        // Nothing in common and no duration: the base 12 and the default reason.
        {RadarSessionMode::normal,
         video("i", "Documentaire", ""),
         {},
         12,
         {"Proposition issue du mélange de ton Radar"},
         parts(0, 0, 0, 0, 0),
         RadarLane::forYou,
         {},
         false},
    };
    const RadarProfile profile = library();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.video.title.toStdString());
        const RadarRecommendation r = RadarService::_score(c.mode, profile, c.reduced, c.video);
        EXPECT_EQ(r.score, c.score);
        EXPECT_EQ(r.reasons, c.reasons);
        EXPECT_EQ(r.scoreParts, c.parts);
        EXPECT_EQ(r.lane, c.lane);
        EXPECT_EQ(r.matchedTerms, c.matched);
        EXPECT_EQ(r.isNewChannel, c.isNewChannel);
    }
}

TEST(RadarScoring, DurationAndMoodScores) {
    struct Case {
        RadarSessionMode mode;
        std::optional<std::chrono::milliseconds> duration;
        int score;
    };
    const QList<Case> cases = {
        {RadarSessionMode::normal, std::nullopt, 0},
        {RadarSessionMode::normal, 1min, 3},
        {RadarSessionMode::discovery, 3h, 3},
        {RadarSessionMode::learn, 5min + 59s, 1},
        {RadarSessionMode::learn, 6min, 5},
        {RadarSessionMode::learn, 60min + 59s, 5},
        {RadarSessionMode::learn, 61min, 1},
        {RadarSessionMode::relax, 7min, 2},
        {RadarSessionMode::relax, 8min, 7},
        {RadarSessionMode::relax, 45min, 7},
        {RadarSessionMode::relax, 46min, 2},
        {RadarSessionMode::shortVideos, 8min + 59s, 15},
        {RadarSessionMode::shortVideos, 9min, 9},
        {RadarSessionMode::shortVideos, 15min, 9},
        {RadarSessionMode::shortVideos, 16min, -8},
        {RadarSessionMode::longFormat, 19min, -5},
        {RadarSessionMode::longFormat, 20min, 9},
        {RadarSessionMode::longFormat, 29min + 59s, 9},
        {RadarSessionMode::longFormat, 30min, 15},
        {RadarSessionMode::shortVideos, std::nullopt, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RadarService::_durationScore(c.duration, c.mode), c.score)
            << radarSessionModeName(c.mode).toStdString() << " "
            << (c.duration ? c.duration->count() : -1);
    }
    EXPECT_EQ(RadarService::_modeTextScore({"cours", "piano"}, RadarSessionMode::learn), 12);
    EXPECT_EQ(RadarService::_modeTextScore({"cours", "piano"}, RadarSessionMode::relax), 0);
    EXPECT_EQ(RadarService::_modeTextScore({"chill"}, RadarSessionMode::relax), 10);
    EXPECT_EQ(RadarService::_modeTextScore({}, RadarSessionMode::discovery), 2);
    EXPECT_EQ(RadarService::_modeTextScore({"tutorial"}, RadarSessionMode::normal), 0);
}

TEST(RadarScoring, ClassificationWeighsKeywordsAndKeepsTheFirstOnTies) {
    struct Case {
        VideoItem video;
        QString interest;
    };
    const QList<Case> cases = {
        {video("a", "Elden Ring : le boss final", "JV"), "Jeux vidéo"},
        // "art " needs its space: "arte" is not art.
        {video("b", "La guerre des Gaules", "Arte"), "Divers"},
        {video("c", "Histoire de l'Empire romain", "Culture"), "Culture & histoire"},
        // "tech " needs its space; "linux" alone files it.
        {video("d", "Installer Linux", "Techno"), "Technologie & IA"},
        // Music scores 4 (concert, piano), science 2 (nasa).
        {video("e", "Concert piano à la NASA", "X"), "Musique"},
        // Equal scores: the earlier interest wins.
        {video("f", "Gaming et politique", "X"), "Jeux vidéo"},
        {video("g", "الانتخابات القادمة", "X"), "Politique"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RadarService::_classifyVideo(c.video), c.interest) << c.video.title.toStdString();
    }
}

TEST(RadarScoring, AtMostTwoVideosPerChannelInTheirOrder) {
    QList<RadarRecommendation> sorted;
    for (const auto& [id, author] : QList<QPair<QString, QString>>{{"a1", "A"},
                                                                   {"a2", " a "},
                                                                   {"a3", "A"},
                                                                   {"n1", ""},
                                                                   {"n2", " "},
                                                                   {"n3", ""},
                                                                   {"b1", "B"}}) {
        RadarRecommendation r;
        r.video = video(id, "t", author);
        sorted.append(r);
    }
    EXPECT_EQ(ids(RadarService::_diversify(sorted)),
              QStringList({"a1", "a2", "n1", "n2", "n3", "b1"}));
}

TEST(RadarScoring, LanesShareVideosAndRefillUpToEight) {
    // Twenty known channels, each with a "delta" video watched; the current video is Alpha's.
    QList<VideoItem> history = {video("h0", "Alpha alpha", "Alpha")};
    QList<VideoItem> merged;
    for (int n = 1; n <= 20; ++n) {
        const QString channel = QStringLiteral("B%1").arg(n);
        history.append(
            video(QStringLiteral("h%1").arg(n), QStringLiteral("Delta %1").arg(n), channel));
        merged.append(video(QStringLiteral("c%1").arg(n), QStringLiteral("Delta nouveau %1").arg(n),
                            channel));
    }
    const RadarFeed feed =
        RadarService::_assemble(inputs(RadarService::_buildProfile(history, {})), merged, now);
    EXPECT_EQ(feed.forYou.size(), 8);
    EXPECT_EQ(feed.continueTopic.size(), 8) << "refilled from matched known channels, up to 8";
    EXPECT_TRUE(feed.discovery.isEmpty());
    QSet<QString> seen;
    for (const QString& id : ids(feed.forYou) + ids(feed.continueTopic)) {
        EXPECT_FALSE(seen.contains(id)) << id.toStdString() << " is in two lanes";
        seen.insert(id);
    }
}

TEST(RadarScoring, AssemblyDropsKnownHiddenDismissedAndWeakVideosAndIsDeterministic) {
    const RadarProfile profile = library();
    QList<VideoItem> merged = {
        video("h0", "Minecraft survie hardcore", "Alpha"),    // in the history
        video("f0", "Minecraft redstone tutorial", "Gamma"),  // a favourite
        video("x1", "Minecraft speedrun", "Caché"),           // hidden channel
        video("x2", "Minecraft pvp", "Delta"),                // dismissed 30 days ago
        video("x3", "Minecraft builds", "Delta"),             // dismissed 31 days ago: back
        video("x4", "Documentaire", ""),                      // scores 12: too weak
        video("x5", "Comptines pour bébé minecraft", "Kids"), // young audience
    };
    for (int n = 0; n < 12; ++n) {
        merged.append(video(QStringLiteral("m%1").arg(n),
                            QStringLiteral("Minecraft survie partie %1").arg(n),
                            QStringLiteral("Chaîne %1").arg(n % 5), std::chrono::minutes(n + 1)));
    }
    RadarService::Inputs in = inputs(profile);
    in.isHidden = [](const VideoItem& v) { return v.author == "Caché"; };
    in.dismissed = {{"x2", now.addDays(-30).toMSecsSinceEpoch()},
                    {"x3", now.addDays(-31).toMSecsSinceEpoch()}};
    in.youngAudienceLevel = YoungAudienceLevel::moderate;
    const RadarFeed feed = RadarService::_assemble(in, merged, now);

    QStringList all;
    for (const auto& [name, list] : feed.categories) {
        all += ids(list);
    }
    for (const char* gone : {"h0", "f0", "x1", "x2", "x4", "x5"}) {
        EXPECT_FALSE(all.contains(gone)) << gone;
    }
    EXPECT_TRUE(all.contains("x3"));
    ASSERT_EQ(feed.youngAudienceExclusions.size(), 1);
    EXPECT_EQ(feed.youngAudienceExclusions[0].video.id, "x5");
    EXPECT_EQ(feed.youngAudienceExclusions[0].reason, "titre : « comptines »");
    EXPECT_EQ(feed.generatedAt, now);
    EXPECT_EQ(feed.profileTerms,
              QStringList({"minecraft", "redstone", "tutorial", "survie", "hardcore", "recette"}));

    // Same inputs, same feed; another seed shuffles within the jitter.
    EXPECT_EQ(describe(RadarService::_assemble(in, merged, now)), describe(feed));
    bool anotherOrder = false;
    for (quint32 seed = 0; seed < 20 && !anotherOrder; ++seed) {
        in.seed = seed;
        anotherOrder = describe(RadarService::_assemble(in, merged, now)) != describe(feed);
    }
    EXPECT_TRUE(anotherOrder);
}

TEST(RadarScoring, AnInterestRestrictsTheFeedOnlyWithFourMatches) {
    const RadarProfile profile = library();
    QList<VideoItem> merged;
    for (int n = 0; n < 6; ++n) {
        merged.append(video(QStringLiteral("g%1").arg(n),
                            QStringLiteral("Minecraft survie %1").arg(n),
                            QStringLiteral("Jeu %1").arg(n)));
    }
    for (int n = 0; n < 3; ++n) {
        merged.append(video(QStringLiteral("m%1").arg(n),
                            QStringLiteral("Minecraft musique piano %1").arg(n),
                            QStringLiteral("Son %1").arg(n)));
    }
    RadarService::Inputs in = inputs(profile);
    in.interest = "Musique";
    const RadarFeed three = RadarService::_assemble(in, merged, now);
    EXPECT_EQ(three.categories.size(), 2) << "three music videos do not restrict the feed";

    merged.append(video("m3", "Minecraft musique piano 3", "Son 3"));
    const RadarFeed four = RadarService::_assemble(in, merged, now);
    ASSERT_EQ(four.categories.size(), 1);
    EXPECT_EQ(four.categories[0].first, "Musique");
    EXPECT_EQ(four.categories[0].second.size(), 4);
}

TEST(RadarScoring, CategoriesAreSortedBySizeThenScore) {
    QList<RadarRecommendation> diversified;
    const auto add = [&](const QString& id, const QString& title, int score) {
        RadarRecommendation r;
        r.video = video(id, title, id);
        r.score = score;
        diversified.append(r);
    };
    add("a", "Concert jazz", 40);
    add("b", "Minecraft", 30);
    add("c", "Rien", 90);
    add("d", "Album piano", 10);
    add("e", "Fortnite", 60);
    for (int n = 0; n < 14; ++n) {
        add(QStringLiteral("s%1").arg(n), "Science", 20);
    }
    const QList<RadarCategory> groups = RadarService::_buildCategories(diversified);
    ASSERT_EQ(groups.size(), 4);
    EXPECT_EQ(groups[0].first, "Science & espace");
    EXPECT_EQ(groups[0].second.size(), 12) << "at most 12 per group";
    EXPECT_EQ(groups[1].first, "Jeux vidéo") << "two videos, 90 points";
    EXPECT_EQ(groups[2].first, "Musique") << "two videos, 50 points";
    EXPECT_EQ(groups[3].first, "Divers");
}
