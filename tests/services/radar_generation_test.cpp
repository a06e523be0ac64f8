#include "core/log.h"
#include "services/recommendations/radar_service.h"
#include "support/radar_world.h"
#include "support/task_outcome.h"

#include <gtest/gtest.h>

using namespace mirelo;
using namespace mirelo::test;

namespace {

using Feed = std::shared_ptr<const RadarFeed>;

QStringList ids(const QList<RadarRecommendation>& list) {
    QStringList result;
    for (const RadarRecommendation& recommendation : list) {
        result.append(recommendation.video.id);
    }
    return result;
}

QStringList laneIds(const RadarFeed& feed) {
    return ids(feed.forYou) + ids(feed.continueTopic) + ids(feed.discovery);
}

QStringList groupedIds(const RadarFeed& feed) {
    QStringList all;
    for (const auto& [name, list] : feed.categories) {
        all += ids(list);
    }
    return all;
}

const RadarRecommendation* find(const RadarFeed& feed, const QString& id) {
    for (const auto& [name, list] : feed.categories) {
        for (const RadarRecommendation& r : list) {
            if (r.video.id == id) {
                return &r;
            }
        }
    }
    return nullptr;
}

class RadarGeneration : public ::testing::Test {
protected:
    Feed generate(bool force = false, const QString& interest = "Tous",
                  RadarSessionMode mode = RadarSessionMode::normal) {
        Outcome<Feed> outcome = runToEnd(world.radar.generate(force, interest, mode));
        EXPECT_FALSE(outcome.failure)
            << (outcome.failure ? outcome.failure->message().toStdString() : "");
        return outcome.value.value_or(nullptr);
    }

    RadarWorld world;
};

} // namespace

TEST_F(RadarGeneration, SearchesTheProfileAndProposesOnlyNewVideos) {
    world.seed();
    const Feed feed = generate();
    ASSERT_TRUE(feed);
    EXPECT_EQ(QSet<QString>(world.index.queries().cbegin(), world.index.queries().cend()),
              QSet<QString>(RadarWorld::normalQueries.cbegin(), RadarWorld::normalQueries.cend()));

    const QStringList grouped = groupedIds(*feed);
    for (const char* known : {"h1", "f1"}) {
        EXPECT_FALSE(grouped.contains(known)) << known << " is already in the library";
    }
    EXPECT_EQ(grouped.count("m1"), 1) << "a video two queries found is proposed once";
    const int delta =
        int(grouped.contains("m2")) + int(grouped.contains("m3")) + int(grouped.contains("m4"));
    EXPECT_EQ(delta, 2) << "two videos of one channel at most";
    EXPECT_FALSE(laneIds(*feed).isEmpty());
    EXPECT_EQ(feed->profileTerms.first(3), QStringList({"volcans", "islande", "minecraft"}));

    // The current video's channel continues its topic; Science Plus, new, is a discovery.
    const RadarRecommendation* m1 = find(*feed, "m1");
    ASSERT_NE(m1, nullptr);
    EXPECT_EQ(m1->lane, RadarLane::continueTopic);
    EXPECT_EQ(m1->reasons.value(0), "Proche de ce que tu regardes maintenant");
    EXPECT_EQ(m1->video.channelId, RadarWorld::channelIdOf("Alpha"));
    const RadarRecommendation* v2 = find(*feed, "v2");
    ASSERT_NE(v2, nullptr);
    EXPECT_TRUE(v2->isNewChannel);
    EXPECT_EQ(v2->lane, RadarLane::discovery);
    EXPECT_TRUE(laneIds(*feed).contains("v2"));
}

TEST_F(RadarGeneration, TheCachedFeedComesBackUntilAnInputChanges) {
    world.seed();
    const Feed first = generate();
    const qsizetype asked = world.index.queries().size();
    EXPECT_EQ(generate().get(), first.get()) << "nothing changed: the same feed, no search";
    EXPECT_EQ(world.index.queries().size(), asked);
    EXPECT_EQ(world.radar.shuffleCounter(), 0);

    // Another mood is cached apart; coming back to the first finds it again.
    const Feed relax = generate(false, "Tous", RadarSessionMode::relax);
    EXPECT_NE(relax.get(), first.get());
    EXPECT_EQ(generate().get(), first.get());

    const Feed shuffled = generate(true);
    EXPECT_NE(shuffled.get(), first.get()) << "forcing shuffles anew";
    EXPECT_EQ(world.radar.shuffleCounter(), 1);
    EXPECT_EQ(generate().get(), shuffled.get()) << "the shuffle is cached in its place";

    // Watching a video changes the fingerprint: the next feed is made again.
    const qsizetype before = world.index.queries().size();
    world.library.addToHistory(RadarWorld::video("m5", "Survie en forêt", "Omega", 30), true);
    const Feed after = generate();
    EXPECT_NE(after.get(), shuffled.get());
    EXPECT_GT(world.index.queries().size(), before);
    EXPECT_FALSE(groupedIds(*after).contains("m5"));

    // So does hiding a channel, whose videos leave the feed.
    world.hidden.hide(SubscriptionChannel{RadarWorld::channelIdOf("Delta"), "Delta", {}, {}});
    const Feed hidden = generate();
    EXPECT_NE(hidden.get(), after.get());
    for (const char* id : {"m2", "m3", "m4"}) {
        EXPECT_FALSE(groupedIds(*hidden).contains(id)) << id;
    }
}

TEST_F(RadarGeneration, TheSameInputsGiveTheSameFeedBitForBit) {
    world.seed();
    const Feed first = generate();
    RadarWorld other;
    other.seed();
    const Outcome<Feed> second =
        runToEnd(other.radar.generate(false, "Tous", RadarSessionMode::normal));
    ASSERT_TRUE(second.value && *second.value);
    const auto scores = [](const RadarFeed& feed) {
        QStringList lines;
        for (const auto& [name, list] : feed.categories) {
            for (const RadarRecommendation& r : list) {
                lines.append(QStringLiteral("%1 %2 %3 %4")
                                 .arg(name, r.video.id)
                                 .arg(r.score)
                                 .arg(r.reasons.join('/')));
            }
        }
        return lines;
    };
    EXPECT_EQ(laneIds(**second.value), laneIds(*first));
    EXPECT_EQ(scores(**second.value), scores(*first));
}

TEST_F(RadarGeneration, CorrectionsChangeTheNextFeed) {
    world.seed();
    const Feed first = generate();
    ASSERT_TRUE(groupedIds(*first).contains("r1"));
    const RadarRecommendation* before = find(*first, "r2");
    ASSERT_NE(before, nullptr);

    world.radar.dismissVideo("r1");
    const Feed afterDismissal = generate();
    EXPECT_NE(afterDismissal.get(), first.get()) << "the cache was emptied";
    EXPECT_FALSE(groupedIds(*afterDismissal).contains("r1"));

    world.radar.reduceAuthor(" CHEF PAUL ");
    const Feed reduced = generate();
    const RadarRecommendation* after = find(*reduced, "r2");
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(after->score, std::max(1, before->score - 12));
    EXPECT_EQ(after->scoreParts.last(), (QPair<QString, int>{"Feedback", -12}));
    EXPECT_TRUE(after->reasons.contains("Score réduit selon ton feedback précédent"));

    // 31 days later the dismissed video is back.
    world.now = world.now.addDays(31);
    EXPECT_TRUE(groupedIds(*generate(true)).contains("r1"));
}

TEST_F(RadarGeneration, FailingSearchesCountAsEmpty) {
    world.seed();
    world.index.fail(RadarWorld::normalQueries[0]);
    world.index.fail(RadarWorld::normalQueries[3]);
    Log::Capture log;
    const Feed some = generate();
    EXPECT_FALSE(groupedIds(*some).contains("m2"));
    EXPECT_TRUE(groupedIds(*some).contains("v2")) << "the queries that answered still count";
    EXPECT_TRUE(log.contains("[RADAR]"));

    world.index.failEverything(true);
    const Feed none = generate(true);
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->lanesEmpty());
    EXPECT_TRUE(none->categories.isEmpty());
}

TEST_F(RadarGeneration, SearchesFindingOnlyTheLibraryGiveEmptyLanes) {
    world.seed();
    for (const QString& query : RadarWorld::normalQueries) {
        world.index.add(query, {RadarWorld::indexed("h1", "Minecraft survie hardcore", "Alpha", 20),
                                RadarWorld::indexed("f1", "Volcans d’Islande", "Géo", 30)});
    }
    const Feed feed = generate();
    EXPECT_TRUE(feed->lanesEmpty());
}

TEST_F(RadarGeneration, AnEmptyLibrarySearchesNothingAndCachesNothing) {
    world.library.initialize();
    const Feed first = generate(true, "Musique", RadarSessionMode::discovery);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->mode, RadarSessionMode::discovery);
    EXPECT_EQ(first->generatedAt, world.now);
    EXPECT_TRUE(first->lanesEmpty());
    EXPECT_TRUE(world.index.queries().isEmpty());
    EXPECT_EQ(world.radar.shuffleCounter(), 0);
    EXPECT_NE(generate().get(), first.get());
}

TEST_F(RadarGeneration, OnlyFavouritesOrTitlesWithoutTermsStillWork) {
    world.store->setText(
        "mirelo.favorites.v1",
        RadarWorld::listJson({RadarWorld::video("f1", "Volcans d’Islande", "Géo", 30)}));
    world.library.initialize();
    world.index.add("volcans islande", {RadarWorld::indexed("v2", "Volcans : comment ils naissent",
                                                            "Science Plus", 22)});
    const Feed favorites = generate();
    EXPECT_EQ(world.index.queries(), QStringList({"volcans islande"}));
    EXPECT_EQ(laneIds(*favorites), QStringList({"v2"}));

    world.store->setText("mirelo.favorites.v1", "[]");
    world.store->setText("mirelo.history.v1",
                         RadarWorld::listJson({RadarWorld::video("a", "!!! ??? …", "X", 3),
                                               RadarWorld::video("b", "Le la de", "Y", 3)}));
    world.library.initialize();
    const Feed noTerms = generate();
    EXPECT_TRUE(noTerms->lanesEmpty());
    EXPECT_EQ(world.index.queries().size(), 1) << "no usable term: no query";
    // An interest still gives its own query.
    generate(false, "Politique");
    EXPECT_EQ(world.index.queries().last(),
              "politique géopolitique actualité gouvernement élections");
}

TEST_F(RadarGeneration, AHugeHistoryIsReadOnlyAsFarAsTheProfileNeeds) {
    QList<VideoItem> history;
    for (int n = 0; n < 10000; ++n) {
        history.append(RadarWorld::video(QStringLiteral("h%1").arg(n),
                                         QStringLiteral("Vidéo numéro %1 de la série").arg(n),
                                         QStringLiteral("Chaîne %1").arg(n % 50), 10));
    }
    world.store->setText("mirelo.history.v1", RadarWorld::listJson(history));
    world.library.initialize();
    world.index.add("vidéo numéro série",
                    {RadarWorld::indexed("h1", "Vidéo numéro 1 de la série", "Chaîne 1", 10),
                     RadarWorld::indexed("new", "Série inédite", "Nouveau", 10)});
    const Feed feed = generate();
    EXPECT_EQ(world.index.queries().size(), 1) << "the seeds share their terms";
    EXPECT_EQ(laneIds(*feed), QStringList({"new"}));
}

TEST_F(RadarGeneration, TheYoungAudienceFilterKeepsItsVideosOutAndSaysWhy) {
    world.seed();
    const Feed open = generate();
    EXPECT_TRUE(groupedIds(*open).contains("r3"));
    EXPECT_TRUE(open->youngAudienceExclusions.isEmpty());

    world.youngAudience = YoungAudienceLevel::moderate;
    const Feed filtered = generate();
    EXPECT_NE(filtered.get(), open.get()) << "the level is part of what the feed was made from";
    EXPECT_FALSE(groupedIds(*filtered).contains("r3"));
    ASSERT_EQ(filtered->youngAudienceExclusions.size(), 1);
    EXPECT_EQ(filtered->youngAudienceExclusions[0].video.id, "r3");
    EXPECT_EQ(filtered->youngAudienceExclusions[0].reason, "titre : « comptines »");
}
