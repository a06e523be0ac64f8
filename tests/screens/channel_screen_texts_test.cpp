/*
 * Checks the French texts and list rows that the channel screens show, by handing plain values to
 * the state and model classes and comparing the strings they give back. Small builders make the
 * videos and channel details, and the chips and metrics are flattened to strings so that a table
 * of cases can compare order, wording and absence at once. The grid model is the exception to
 * plain values: it shares one list with its test, which changes the list first and then tells the
 * model which positions to look at again.
 */
#include "screens/channel_videos_page/channel_info_state.h"
#include "screens/channel_videos_page/channel_video_grid_model.h"
#include "screens/channels_page/channel_rank_list_model.h"
#include "support/qt_printers.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace mirelo;
using namespace std::chrono_literals;

namespace {

// The id doubles as the title. A count of nullopt means the figure is unknown, which the cards
// treat differently from 0, and the upload date stays unset until a test gives one.
VideoItem video(const QString& id, std::optional<qint64> views, std::optional<qint64> likes,
                std::optional<qint64> comments) {
    VideoItem item;
    item.id = id;
    item.title = id;
    item.viewCount = views;
    item.likeCount = likes;
    item.commentCount = comments;
    return item;
}

// Each chip as "label=value" with its second line after a "/" and "(i)" for the info mark.
QStringList chipTexts(const ChannelInfoState& info) {
    QStringList texts;
    for (const QVariant& chip : info.chips()) {
        const QVariantMap map = chip.toMap();
        QString text = map["label"].toString() + "=" + map["value"].toString();
        // A key missing from the map reads as an empty string here and as false for the info mark
        // below, so a chip that leaves out either one compares equal to a chip that sets it empty.
        if (!map["secondLine"].toString().isEmpty()) {
            text += " / " + map["secondLine"].toString();
        }
        if (map["infoMark"].toBool()) {
            text += " (i)";
        }
        texts.append(text);
    }
    return texts;
}

// Metrics as "label=value" in the order the state gives them, so a misplaced metric fails the
// comparison as much as a wrong one.
QStringList metricTexts(const ChannelInfoState& info) {
    QStringList texts;
    for (const QVariant& metric : info.metrics()) {
        texts.append(metric.toMap()["label"].toString() + "=" + metric.toMap()["value"].toString());
    }
    return texts;
}

// Details without any count, date or country, for each test to fill in. The title differs from the
// "Atelier Bois" of the subscription, which shows where a displayed title came from, and the
// spaces around the description must be trimmed.
ChannelDetails details() {
    ChannelDetails channel;
    channel.id = "UCbois";
    channel.title = "Atelier Bois officiel";
    channel.thumbnailUrl = "https://yt3.example/details.jpg";
    channel.description = "  Le bois.  ";
    return channel;
}

} // namespace

// Every chip appears only with its value, in its order, with its plurals.
TEST(ChannelInfoState, ChipsFollowTheirRulesOfPresenceAndPlural) {
    const QDateTime date(QDate(2021, 3, 5), QTime(10, 0), Qt::LocalTime);
    ChannelDetails full = details();
    full.publishedAt = date;
    // Shortened figures keep one decimal below ten units and none from ten on, rounding halves up:
    // 1250 gives "1.3 k", 2300000 gives "2.3 M" and 15000 gives "15 k".
    full.subscriberCount = 1250;
    full.hiddenSubscriberCount = false;
    full.viewCount = 2300000;
    full.videoCount = 15000;
    // Neither this channel nor the next has a subscriber count. The flag alone decides: true gives
    // the chip "masqués", false gives no chip.
    ChannelDetails hidden = details();
    hidden.hiddenSubscriberCount = true;
    ChannelDetails shownEmpty = details();
    shownEmpty.hiddenSubscriberCount = false;

    ChannelCatalogueFigures oneLiked;
    oneLiked.loadedLikeCount = 1500;
    oneLiked.likesMeasuredVideos = 1;
    oneLiked.oldestLoadedVideoDate = date.addYears(1);
    // Sums of 0 still get their chips because two videos were measured: the measured count, not
    // the sum, decides whether a chip appears.
    ChannelCatalogueFigures twoCommented;
    twoCommented.loadedLikeCount = 0;
    twoCommented.likesMeasuredVideos = 2;
    twoCommented.loadedCommentCount = 0;
    twoCommented.commentsMeasuredVideos = 2;

    // Completeness changes two things in these cases: the likes label goes from "chargés" to
    // "cumulés", and the oldest video's date may appear, since an older video could still arrive
    // while loading. That date gives way to the creation date when there is one.
    const struct {
        const char* name;
        std::optional<ChannelDetails> details;
        bool complete;
        ChannelCatalogueFigures figures;
        QStringList chips;
        bool likesExplained;
    } cases[] = {
        {"no details, nothing measured", std::nullopt, false, {}, {}, false},
        {"every count of the details",
         full,
         true,
         {},
         {"Créée le=05/03/2021", "Abonnés=1.3 k", "Vues chaîne=2.3 M", "Vidéos publiques=15 k"},
         false},
        {"hidden subscribers", hidden, false, {}, {"Abonnés=masqués"}, false},
        {"no count and not hidden", shownEmpty, false, {}, {}, false},
        {"one measured video while loading",
         std::nullopt,
         false,
         oneLiked,
         {"Likes chargés=1.5 k / 1 vidéo mesurée (i)"},
         true},
        {"the oldest video once complete",
         std::nullopt,
         true,
         oneLiked,
         {"Plus ancienne vidéo=05/03/2022", "Likes cumulés=1.5 k / 1 vidéo mesurée (i)"},
         true},
        {"creation date wins over the oldest video",
         full,
         true,
         oneLiked,
         {"Créée le=05/03/2021", "Abonnés=1.3 k", "Vues chaîne=2.3 M", "Vidéos publiques=15 k",
          "Likes cumulés=1.5 k / 1 vidéo mesurée (i)"},
         true},
        {"zero likes and comments measured on two",
         std::nullopt,
         true,
         twoCommented,
         {"Likes cumulés=0 / 2 vidéos mesurées (i)", "Commentaires cumulés=0 / 2 vidéos mesurées"},
         true},
    };
    for (const auto& testCase : cases) {
        ChannelInfoState info;
        // Three videos are loaded in each case, yet the chips say "1 vidéo" or "2 vidéos": their
        // second line counts the measured videos, not the loaded ones.
        info.show({{"UCbois", "Atelier Bois", "", ""},
                   testCase.details,
                   false,
                   false,
                   testCase.complete,
                   3,
                   testCase.figures});
        EXPECT_EQ(chipTexts(info), testCase.chips) << testCase.name;
        EXPECT_EQ(info.likesExplained(), testCase.likesExplained) << testCase.name;
    }
}

TEST(ChannelInfoState, CardFallsBackOnTheChannelItWasOpenedWith) {
    const SubscriptionChannel channel{"UCbois", "Atelier Bois", "https://yt3.example/sub.jpg",
                                      " Abonnement. "};
    ChannelInfoState info;
    info.show({channel, std::nullopt, true, true, false, 0, {}});
    EXPECT_EQ(info.avatarUrl(), "https://yt3.example/sub.jpg");
    EXPECT_EQ(info.title(), "Atelier Bois");
    EXPECT_EQ(info.description(), "Abonnement.");
    EXPECT_EQ(info.countryLine(), "");
    EXPECT_TRUE(info.loadingDetails());
    EXPECT_FALSE(info.summaryVisible()) << "the first load runs without any video";

    // The same object is shown again, so the values of the details must replace those taken from
    // the subscription in the first call.
    ChannelDetails own = details();
    own.country = "FR";
    info.show({channel, own, false, false, false, 0, {}});
    EXPECT_EQ(info.avatarUrl(), "https://yt3.example/details.jpg");
    EXPECT_EQ(info.title(), "Atelier Bois officiel");
    EXPECT_EQ(info.description(), "Le bois.");
    EXPECT_EQ(info.countryLine(), "Pays : FR");
    EXPECT_TRUE(info.summaryVisible());

    // Details that exist but are empty do not hide the channel's own title: the fallback works
    // field by field. The description of spaces trims to nothing.
    ChannelDetails blank;
    blank.description = "   ";
    info.show({{"UCbois", "Atelier Bois", "", ""}, blank, false, false, false, 0, {}});
    EXPECT_EQ(info.avatarUrl(), "") << "an account icon stands in";
    EXPECT_EQ(info.title(), "Atelier Bois");
    EXPECT_EQ(info.description(), "");
}

TEST(ChannelInfoState, SummaryShowsOnlyMeaningfulMetrics) {
    ChannelCatalogueFigures figures;
    ChannelInfoState info;
    info.show({{}, std::nullopt, false, false, false, 0, figures});
    EXPECT_EQ(metricTexts(info), QStringList({"Chargées=0"}));

    // 25000 views over 2 videos average 12500, shown as "13 k". 999 stays unshortened, being below
    // 1000, and 25 hours make 1.04 days, shown as "1.0 j". The likes are labelled "cumulés" here
    // even though loading is not complete, unlike in the chips.
    figures.loadedViewCount = 25000;
    figures.viewsMeasuredVideos = 2;
    figures.averageViewCount = 12500;
    figures.loadedLikeCount = 999;
    figures.likesMeasuredVideos = 2;
    figures.loadedDuration = 25h;
    figures.oldestLoadedVideoDate = QDateTime(QDate(2012, 1, 1), QTime(0, 0));
    figures.newestLoadedVideoDate = QDateTime(QDate(2024, 6, 1), QTime(0, 0));
    info.show({{}, std::nullopt, false, false, false, 2, figures});
    EXPECT_EQ(metricTexts(info),
              QStringList({"Chargées=2", "Vues cumulées=25 k", "Moyenne / vidéo=13 k",
                           "Likes cumulés=999", "Durée chargée=1.0 j", "Période=2012 → 2024"}));

    // Views of 0 on every video: measured, summed, but no average.
    ChannelCatalogueFigures zero;
    zero.viewsMeasuredVideos = 3;
    // With only the newest date known, no "Période" is shown: it needs both ends.
    zero.newestLoadedVideoDate = QDateTime(QDate(2024, 6, 1), QTime(0, 0));
    info.show({{}, std::nullopt, false, false, false, 3, zero});
    EXPECT_EQ(metricTexts(info), QStringList({"Chargées=3", "Vues cumulées=0"}));
}

// A card shows views and likes above 0 only, and a comment count whenever there is one.
TEST(ChannelVideoGridModel, CardFiguresAndDate) {
    const struct {
        VideoItem video;
        QStringList texts;
    } cases[] = {
        {video("a", 0, 0, 0), {"0 commentaires"}},
        {video("b", 1500, 15000, std::nullopt), {"1.5 k vues", "15 k likes"}},
        {video("c", std::nullopt, std::nullopt, std::nullopt), {}},
        {video("d", 2300000, std::nullopt, 12), {"2.3 M vues", "12 commentaires"}},
    };
    for (const auto& testCase : cases) {
        QStringList texts;
        // The order of this list fixes the order of the expected texts. An empty string means the
        // card has nothing to show for that figure, so it is dropped.
        for (const QString& text : {ChannelVideoGridModel::viewsText(testCase.video),
                                    ChannelVideoGridModel::likesText(testCase.video),
                                    ChannelVideoGridModel::commentsText(testCase.video)}) {
            if (!text.isEmpty()) {
                texts.append(text);
            }
        }
        EXPECT_EQ(texts, testCase.texts) << testCase.video.id.toStdString();
    }
    VideoItem dated = video("e", 1, 1, 1);
    EXPECT_EQ(ChannelVideoGridModel::publishedLine(dated), "");
    // Late in the evening on purpose: read as UTC on a machine whose zone is behind it, this time
    // would fall on 06/03, so the expected day holds only in local time.
    dated.uploadDate = QDateTime(QDate(2021, 3, 5), QTime(23, 0), Qt::LocalTime);
    EXPECT_EQ(ChannelVideoGridModel::publishedLine(dated), "Publiée le 05/03/2021");
}

// A redraw of the same order changes the rows whose video changed and appends the others, so
// that the grid keeps its delegates and its place; a new order replaces every row.
TEST(ChannelVideoGridModel, RedrawsKeepTheRowsShown) {
    // The model keeps the pointer, so the list is declared first to outlive it. Rows hold
    // positions in this list: the order {2, 1, 0} shows "c", "b", "a".
    QList<VideoItem> loaded = {video("a", 1, 1, 1), video("b", 2, 2, 2), video("c", 3, 3, 3)};
    ChannelVideoGridModel model(&loaded);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.update({2, 1, 0}, 0);
    // The spies start after the first fill, so its signals are not counted below.
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    // A persistent index follows its row through insertions but becomes invalid on a reset, so it
    // still giving row 1 later shows that the rows were kept.
    const QPersistentModelIndex second = model.index(1);

    // "d" is appended to the list and shown second: rows 1 and 2 show other videos, row 3 is new.
    loaded.append(video("d", 4, 4, 4));
    // The second argument is the first position whose video is new or changed. Row 0 stays "c",
    // row 1 goes from "b" to "d", row 2 from "a" to "b", and "a" is inserted as row 3.
    model.update({2, 3, 1, 0}, 3);
    EXPECT_EQ(reset.count(), 0);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][0].toModelIndex().row(), 1);
    EXPECT_EQ(changed[0][1].toModelIndex().row(), 2);
    ASSERT_EQ(inserted.count(), 1);
    EXPECT_EQ(inserted[0][1].toInt(), 3);
    EXPECT_EQ(second.row(), 1);
    EXPECT_EQ(model.data(model.index(1), ChannelVideoGridModel::videoRole).value<VideoItem>(),
              loaded[3]);
    EXPECT_EQ(model.data(model.index(3), ChannelVideoGridModel::rankRole).toInt(), 4);

    // Positions from 1 on were completed in place: their rows are told, the row of "a" is not.
    changed.clear();
    loaded[1].likeCount = 20;
    // Positions 2, 3 and 1 are at or past 1 and fill rows 0 to 2. Position 0, in row 3, lies
    // before it and is left out of the range.
    model.update({2, 3, 1, 0}, 1);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][0].toModelIndex().row(), 0);
    EXPECT_EQ(changed[0][1].toModelIndex().row(), 2);
    EXPECT_EQ(model.videoAt(2).likeCount, 20);

    // Another order of as many rows: every row is told, none is rebuilt.
    changed.clear();
    model.replace({0, 1, 2, 3});
    EXPECT_EQ(reset.count(), 0);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][1].toModelIndex().row(), 3);
    EXPECT_EQ(model.videoAt(0).id, "a");

    // Going from four rows to two cannot be told as changed rows, so this one does reset the
    // model.
    model.replace({0, 1});
    EXPECT_EQ(reset.count(), 1);
    EXPECT_EQ(model.count(), 2);
    model.update({}, 0);
    EXPECT_EQ(reset.count(), 2) << "fewer rows start over";
}

// "s" from 2 on, on every word of the card.
TEST(ChannelRankListModel, CardLinesUseTheirPlurals) {
    // Each word follows its own number: 2 views of 1 video give "vues" but "vidéo différente". The
    // title holding "%1" must come out untouched, which fails if a later arg() call takes it for a
    // placeholder. Without a top video the line is empty.
    const struct {
        ChannelRankItem entry;
        const char* views;
        const char* top;
    } cases[] = {
        {{{}, 4, 2, 3, QStringLiteral("Tabouret")},
         "4 de mes vues • 2 vidéos différentes",
         "La plus regardée par moi (3×) : Tabouret"},
        {{{}, 1, 1, 1, QStringLiteral("Sieste %1")},
         "1 de mes vue • 1 vidéo différente",
         "La plus regardée par moi (1×) : Sieste %1"},
        {{{}, 2, 1, 2, std::nullopt}, "2 de mes vues • 1 vidéo différente", ""},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(ChannelRankListModel::viewsLine(testCase.entry), testCase.views);
        EXPECT_EQ(ChannelRankListModel::topVideoLine(testCase.entry), testCase.top);
    }
}
