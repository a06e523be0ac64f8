/*
 * Checks how a video's text and view count become a score for one preferred language, and how that
 * score reorders a list. The tests build on each other: accepted codes, text normalization, single
 * scores, then ranking, whose expected orders follow from the scores. Equal scores must keep their
 * input order, so expectations name exact id sequences. The last test reaches the same options
 * from QML.
 */
#include "services/recommendations/preferred_language_service.h"
#include "support/qt_printers.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <gtest/gtest.h>
#include <memory>

using namespace mirelo;

namespace {

// Views default to an empty optional because a missing count and a count of 0 are different
// inputs; the scoring cases expect 18 for both with a lone dubbing marker.
VideoItem video(const QString& id, const QString& title, std::optional<qint64> views = {},
                const QString& description = {}, const QString& author = {}) {
    VideoItem item;
    item.id = id;
    item.title = title;
    item.viewCount = views;
    item.description = description;
    item.author = author;
    return item;
}

QStringList ids(const QList<VideoItem>& videos) {
    QStringList result;
    for (const VideoItem& item : videos) {
        result.append(item.id);
    }
    return result;
}

} // namespace

TEST(PreferredLanguageService, OffersSixLanguagesInDisplayOrder) {
    QStringList shown;
    for (const PreferredLanguageOption& option : PreferredLanguageService::options()) {
        shown.append(option.code + "=" + option.label);
        EXPECT_TRUE(PreferredLanguageService::isSupported(option.code));
    }
    EXPECT_EQ(shown, QStringList({"auto=Auto", "fr=Français (fr)", "en=English (en)",
                                  "ar=العربية (ar)", "de=Deutsch (de)", "es=Español (es)"}));
    // The lookup is exact: neither case nor surrounding space is forgiven, and the label "Auto" is
    // not the code "auto".
    for (const QString code : {"", "FR", "it", " fr", "Auto"}) {
        EXPECT_FALSE(PreferredLanguageService::isSupported(code)) << code.toStdString();
    }
}

// The space at each end lets a whole word be found as " vf " even at the start or end of the text,
// while " vfx " does not contain it. Empty or blank text gives one space, not two.
TEST(PreferredLanguageService, NormalizedTextHasOneSpaceAtEachEndAndKeepsBrackets) {
    const std::pair<QString, QString> cases[] = {
        {"", " "},
        {"   ", " "},
        {"VF", " vf "},
        {"Film (VF)", " film (vf) "},
        {"  [VF]\tÉté -- 2024!! ", " [vf] été 2024 "},
        {"Cómo   HACER", " cómo hacer "},
        {"مدبلج  عربي!", " مدبلج عربي "},
        {"vfx", " vfx "},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(PreferredLanguageService::normalize(text), expected);
    }
}

// Title, description and author all count: case 43 finds its five Arabic letters as 2 + 1 + 2
// across the three, while case 42 has 2 + 0 + 2 = 4 and scores 0.
TEST(PreferredLanguageService, ScoresDubbingMarkersPopularityAndMarkerWords) {
    struct Case {
        VideoItem video;
        QString code;
        int expected;
    };
    // The expected numbers add up from 18 for a dubbing marker, 12 for marker words, and for views
    // 1 from a single view, 2 from 10'000, 4 from 100'000, 6 from 1'000'000 and 8 from 10'000'000.
    // Case 1 would reach 18 + 12 + 6 = 36 and is capped at 32. One marker word is not enough ("Le
    // chat" gives 0), but a repeated one is ("la la" gives 12). "(la) le" gives 0 because the kept
    // brackets make "(la)" a different word from "la".
    const Case cases[] = {
        // French: dubbing marker, popularity and marker words, capped.
        {video("1", "Le film (VF) avec la famille et les amis", 2'000'000), "fr", 32},
        {video("2", "Inception (vF)", 2'000'000), "fr", 24},
        {video("3", "VF Inception"), "fr", 18},
        {video("4", "Inception VF", 0), "fr", 18},
        {video("5", "Inception vf", 1), "fr", 19},
        {video("6", "Inception vf", 9'999), "fr", 19},
        {video("7", "Inception vf", 10'000), "fr", 20},
        {video("8", "Inception vf", 99'999), "fr", 20},
        {video("9", "Inception vf", 100'000), "fr", 22},
        {video("10", "Inception vf", 999'999), "fr", 22},
        {video("11", "Inception vf", 1'000'000), "fr", 24},
        {video("12", "Inception vf", 9'999'999), "fr", 24},
        {video("13", "Inception vf", 10'000'000), "fr", 26},
        {video("14", "Inception [VF]", -5), "fr", 18},
        {video("15", "VFX breakdown"), "fr", 0},
        {video("16", "Les effets vfx"), "fr", 0},
        {video("17", "Inception", 10, "", "Doublage Français"), "fr", 19},
        {video("18", "Inception", {}, "Version française intégrale"), "fr", 18},
        {video("19", "la la"), "fr", 12},
        {video("20", "Le chat"), "fr", 0},
        {video("21", "(la) le"), "fr", 0},
        // English.
        {video("30", "Honest review"), "en", 0},
        {video("31", "Best phone review"), "en", 12},
        {video("32", "Anime english dubbed", 50'000), "en", 20},
        {video("33", "Le film (VF)"), "en", 0},
        // Arabic: five letters of the Arabic block make the language.
        {video("40", "ابجد"), "ar", 0},
        {video("41", "ابجده"), "ar", 12},
        {video("42", "ab جد", {}, "", "ه و"), "ar", 0},
        {video("43", "ab جد", {}, "ه", "و ز"), "ar", 12},
        {video("44", "فيلم مدبلج عربي"), "ar", 30},
        {video("45", "ابجده"), "fr", 0},
        // German and Spanish.
        {video("50", "Warum das neue iPhone"), "de", 12},
        {video("51", "Für alle"), "de", 0},
        {video("52", "Film mit deutsche Synchro", 20'000), "de", 20},
        {video("53", "Cómo hacer pan"), "es", 0},
        {video("54", "Cómo hacer pan con la abuela"), "es", 12},
        {video("55", "Película doblaje español", 3), "es", 19},
        // No preference, or a language outside the options.
        {video("60", "Le film (VF) avec la famille", 2'000'000), "auto", 0},
        {video("61", "Le film (VF) avec la famille", 2'000'000), "it", 0},
        {video("62", "Le film (VF) avec la famille", 2'000'000), "FR", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(qPrintable(c.code + ": " + c.video.title));
        EXPECT_EQ(PreferredLanguageService::scoreVideo(c.video, c.code), c.expected);
    }
}

// Views count only together with a sign of the language: "Inception (VF)" has 2'000'000 of them,
// yet for "en" it stays behind four unrelated videos without a count. For "fr" it leads with 18 +
// 6 = 24.
TEST(PreferredLanguageService, RanksLikelyMatchesFirstAndKeepsTheOrderOfEqualScores) {
    const QList<VideoItem> results{
        video("en1", "The best review of the year"),
        // "la" and "un" are marker words of French and of Spanish alike.
        video("fr1", "Le meilleur test de la semaine en un mot"),
        video("ar1", "مراجعة الهاتف الجديد"),
        video("de1", "Warum das neue Handy"),
        video("es1", "Cómo usar el nuevo teléfono"),
        video("frvf", "Inception (VF)", 2'000'000),
        video("none", "Unboxing 4K"),
        video("fr2", "Pourquoi tout le monde en parle"),
    };
    struct Case {
        QString code;
        QStringList order;
    };
    // For "es", fr1 ties with es1 through the shared words and comes first because it stood first
    // in the input.
    const Case cases[] = {
        {"fr", {"frvf", "fr1", "fr2", "en1", "ar1", "de1", "es1", "none"}},
        {"en", {"en1", "fr1", "ar1", "de1", "es1", "frvf", "none", "fr2"}},
        {"ar", {"ar1", "en1", "fr1", "de1", "es1", "frvf", "none", "fr2"}},
        {"de", {"de1", "en1", "fr1", "ar1", "es1", "frvf", "none", "fr2"}},
        {"es", {"fr1", "es1", "en1", "ar1", "de1", "frvf", "none", "fr2"}},
        {"auto", ids(results)},
        {"it", ids(results)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(qPrintable(c.code));
        EXPECT_EQ(ids(PreferredLanguageService::rankVideos(results, c.code)), c.order);
    }
}

// A sort that does not preserve ties can still look stable on a handful of items, so 120 are used.
// The 40 French titles 1, 4, ... 118 must come first, then the 80 others.
TEST(PreferredLanguageService, LongListsKeepTheOrderOfEqualScores) {
    QList<VideoItem> videos;
    QStringList matching;
    QStringList others;
    for (int i = 0; i < 120; ++i) {
        const QString id = QString::number(i);
        const bool french = i % 3 == 1;
        videos.append(video(id, french ? "Pourquoi le film" : "Unboxing"));
        (french ? matching : others).append(id);
    }
    EXPECT_EQ(ids(PreferredLanguageService::rankVideos(videos, "fr")), matching + others);
}

// The fifty items would score differently under "fr", so getting them back unchanged for "auto"
// shows that nothing was reordered. A single item must survive even when it does not match.
TEST(PreferredLanguageService, ShortListsAndNoPreferenceComeBackUnchanged) {
    QList<VideoItem> fifty;
    for (int i = 0; i < 50; ++i) {
        fifty.append(video(QString::number(i), i % 3 == 0 ? "Le film (VF) de la semaine" : "x"));
    }
    EXPECT_EQ(PreferredLanguageService::rankVideos(fifty, "auto"), fifty);
    const QList<VideoItem> one{video("only", "Unboxing")};
    EXPECT_EQ(PreferredLanguageService::rankVideos(one, "fr"), one);
    EXPECT_EQ(PreferredLanguageService::rankVideos({}, "fr"), QList<VideoItem>());
}

TEST(PreferredLanguageService, ScreensReachTheOptionsThroughQml) {
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    QQmlComponent component(&engine);
    component.setData(R"(
        import QtQml
        import Mirelo
        QtObject {
            property var options: AppServices.preferredLanguage.options
            property bool french: AppServices.preferredLanguage.isSupported("fr")
            property bool italian: AppServices.preferredLanguage.isSupported("it")
        })",
                      QUrl());
    const std::unique_ptr<QObject> object(component.create());
    // A failed import shows up as a null object with the reason in errorString(); the object is
    // dereferenced below, so the test must stop here.
    ASSERT_TRUE(object) << component.errorString().toStdString();
    const QVariantList options = object->property("options").toList();
    ASSERT_EQ(options.size(), 6);
    EXPECT_EQ(options[3].toMap().value("code"), "ar");
    EXPECT_EQ(options[3].toMap().value("label"), "العربية (ar)");
    EXPECT_TRUE(object->property("french").toBool());
    EXPECT_FALSE(object->property("italian").toBool());
    // qmlTypeId() returns -1 for a type that is not registered.
    EXPECT_GE(qmlTypeId("Mirelo", 1, 0, "InterestProfileService"), 0);
}
