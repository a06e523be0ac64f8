#include "screens/player_page_fixture.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace mirelo;
using namespace mirelo::test;
using namespace std::chrono_literals;

namespace {

QStringList labelsOf(const QVariantList& options) {
    QStringList labels;
    for (const QVariant& option : options) {
        labels << option.toMap().value("label").toString();
    }
    return labels;
}

class AudioTrackTest : public ::testing::Test, public PlayerPageFixture {
protected:
    AudioTrackTest() { settings.setDefaultResolution(360); }

    // The options the sheet is opened with.
    QVariantList pickerOptions(VideoPlayerPageState& page) {
        QSignalSpy ready(&page, &VideoPlayerPageState::audioTrackPickerReady);
        page.showAudioTrackPicker();
        EXPECT_TRUE(page.isDiscoveringAudioTracks());
        EXPECT_TRUE(eventually([&] { return ready.count() > 0; }, 20s));
        EXPECT_FALSE(page.isDiscoveringAudioTracks());
        return ready.isEmpty() ? QVariantList() : ready.first().at(0).toList();
    }

    Log::Capture log;
};

} // namespace

TEST(AudioTrackLabels, LanguageCodesReadAsTheirFrenchNames) {
    const std::pair<QString, QString> cases[] = {
        {"pt-BR", "Portugais"}, {"EN_us", "Anglais"}, {"ar", "Arabe"},     {"ko", "Coréen"},
        {"xx", "xx"},           {" zz ", "zz"},       {"", "Piste audio"},
    };
    for (const auto& [code, label] : cases) {
        EXPECT_EQ(VideoPlayerPageState::_audioLanguageLabel(code), label) << code.toStdString();
    }
}

TEST(AudioTrackOptions, OfferedTracksAreReadKeyedOnceAndSortedOriginalFirst) {
    struct Case {
        const char* name;
        QList<HdAudioTrack> tracks; // the tracks on offer
        QStringList labels;
        QStringList keys;
    };
    const Case cases[] = {
        {"original first, then by label",
         {{"fr", "fr", "French", false},
          {"original", "en", "English original", true},
          {"de", "de", "", false}},
         {"Originale • English original", "Allemand", "French"},
         {"original", "de", "fr"}},
        {"keys are read in lower case; und, auto and blank keys are skipped",
         {{" ES ", "es", "Español", false},
          {"und", "und", "?", false},
          {"auto", "", "", false},
          {"  ", "fr", "", false}},
         {"Español"},
         {"es"}},
        {"the first entry of a key wins; an original without label",
         {{"fr", "fr", "Premier", false}, {"fr", "fr", "Second", false}, {"ar", "ar", "", true}},
         {"Originale", "Premier"},
         {"original", "fr"}},
        {"no track on offer", {}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HdStream stream;
        stream.height = 720;
        stream.availableAudioTracks = c.tracks;
        const QVariantList options = VideoPlayerPageState::_parseAvailableAudioTracks(stream);
        EXPECT_EQ(labelsOf(options), c.labels);
        QStringList keys;
        for (const QVariant& option : options) {
            keys << option.toMap().value("key").toString();
        }
        EXPECT_EQ(keys, c.keys);
    }
    EXPECT_TRUE(VideoPlayerPageState::_parseAvailableAudioTracks(std::nullopt).isEmpty());
}

TEST_F(AudioTrackTest, TheOriginalLanguageHintFollowsArabicScript) {
    VideoItem arabic = video();
    arabic.title = QStringLiteral("وثائقي عن البحر");
    VideoItem byArabicChannel = video();
    byArabicChannel.author = QStringLiteral("قناة");
    EXPECT_EQ(VideoPlayerPageState(arabic, services())._inferOriginalAudioLanguageHint(), "ar");
    EXPECT_EQ(VideoPlayerPageState(byArabicChannel, services())._inferOriginalAudioLanguageHint(),
              "ar");
    EXPECT_EQ(VideoPlayerPageState(video(), services())._inferOriginalAudioLanguageHint(), "auto");
}

TEST_F(AudioTrackTest, TheSheetListsTheOfferedTracksAndAChoiceReloadsInHd) {
    offerHdPair(720, 1280,
                Json::array({{{"language", "fr"}, {"format_note", "French"}},
                             {{"language", "en"}, {"format_note", "English original"}}}));
    auto page = openLoaded(video());

    const QVariantList options = pickerOptions(*page);
    EXPECT_EQ(labelsOf(options),
              (QStringList{"Auto (selon les réglages)", "Originale • English original", "French"}));
    EXPECT_EQ(options.first().toMap().value("subtitle").toString(),
              "Réglage global : originale prioritaire");
    EXPECT_EQ(page->_audioTrackDisplayLabel(), "Auto");

    QSignalSpy snacksShown(&snacks, &SnackMessageService::shown);
    page->applyAudioTrackChoice("fr");
    EXPECT_EQ(page->_audioTrackDisplayLabel(), "Français");
    ASSERT_EQ(snacksShown.count(), 1);
    EXPECT_EQ(snacksShown.first().at(0).toString(),
              "Le changement de piste audio nécessite un flux HD séparé.");
    EXPECT_TRUE(log.lines().contains("[AUDIO-TRACK][18.7.26] choix=fr préférence=fr cible=720p"));
    EXPECT_EQ(page->targetHeight(), 720);
    ASSERT_TRUE(eventually([&] { return page->hdActive(); }, 30s))
        << page->streamModeLabel().toStdString();
    const std::vector<Json> calls = tools.calls();
    EXPECT_TRUE(std::any_of(calls.begin(), calls.end(), [](const Json& call) {
        return call["args"].dump().find("\"-f\",\"140-0\"") != std::string::npos;
    })) << "the French track was not the one downloaded";

    const int runs = int(tools.calls().size());
    page->applyAudioTrackChoice("fr");
    EXPECT_TRUE(staysFor(
        [&] {
            return int(tools.calls().size()) == runs &&
                   log.lines().filter("[AUDIO-TRACK]").size() == 1;
        },
        300ms))
        << "choosing the track already playing reloads nothing";
}

TEST_F(AudioTrackTest, AFailedDiscoveryStillOffersTheSettingAndTheOriginal) {
    settings.setPreferredLanguage("ar");
    timing.audioDiscoveryLimit = 300ms;
    scriptExtraction({{"hang", true}});
    auto page = openLoaded(video());

    const QVariantList options = pickerOptions(*page);

    EXPECT_EQ(labelsOf(options), (QStringList{"Auto (selon les réglages)", "Originale"}));
    EXPECT_EQ(options.first().toMap().value("subtitle").toString(), "Réglage global : Arabe");
    EXPECT_TRUE(log.lines().contains(
        "[AUDIO-TRACK][18.7.26] découverte impossible: délai de 300 ms dépassé"))
        << log.lines().join('\n').toStdString();
    page.reset();
    EXPECT_TRUE(tools.childrenEnded());
}
