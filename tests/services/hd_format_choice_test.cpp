#include "core/json.h"
#include "core/log.h"
#include "services/playback/hd_format_choice.h"
#include "services/playback/windows_hd_service.h"

#include <gtest/gtest.h>

using namespace mirelo;

namespace {

Json video(const char* id, int height, const char* codec, int fps = 30,
           const char* protocol = "https", double tbr = 1000) {
    return {{"format_id", id},
            {"vcodec", codec},
            {"acodec", "none"},
            {"height", height},
            {"width", height * 16 / 9},
            {"fps", fps},
            {"protocol", protocol},
            {"tbr", tbr},
            {"ext", "mp4"},
            {"url", std::string("https://rr.example/v") + id + "?c=WEB_EMBEDDED_PLAYER&clen=5000"}};
}

Json audio(const char* id, const char* codec, double abr, Json language = nullptr,
           const char* note = "") {
    return {{"format_id", id},      {"vcodec", "none"},
            {"acodec", codec},      {"abr", abr},
            {"language", language}, {"format_note", note},
            {"ext", "webm"},        {"url", std::string("https://rr.example/a") + id}};
}

const ToolLocator::Pair tools{"/outils/yt-dlp", "/outils/deno"};
const QString watch = "https://www.youtube.com/watch?v=abc";

std::optional<HdStream> choose(const Json& formats, int target, const QString& preferred = "auto",
                               const QString& hint = "") {
    return WindowsHdService::_resultFromInfo({{"formats", formats}}, hint, preferred, target, tools,
                                             watch);
}

} // namespace

// Which video and audio formats win, for lists of formats as yt-dlp gives them.
TEST(HdFormatChoice, ChoosesThePairFromTheOfferedFormats) {
    struct Case {
        const char* name;
        Json formats;
        int target;
        QString preferred;
        QString hint;
        const char* videoId; // nullptr: no pair
        const char* audioId;
    };
    const Json opus = audio("251", "opus", 130, "en");
    const Case cases[] = {
        {"target 0 takes the highest up to 2160",
         {video("137", 1080, "avc1"), video("313", 2160, "vp9"), video("571", 4320, "av01"), opus},
         0,
         "auto",
         "",
         "313",
         "251"},
        {"target below 720 never gives a pair",
         {video("22", 720, "avc1"), opus},
         480,
         "auto",
         "",
         nullptr,
         nullptr},
        {"only 480p on offer",
         {video("135", 480, "avc1"), opus},
         1080,
         "auto",
         "",
         nullptr,
         nullptr},
        {"no audio", {video("137", 1080, "avc1")}, 1080, "auto", "", nullptr, nullptr},
        {"H.264 beats VP9 at 1080 whatever the rate",
         {video("248", 1080, "vp9", 60), video("137", 1080, "avc1.640028", 30), opus},
         1080,
         "auto",
         "",
         "137",
         "251"},
        {"VP9 beats H.264 at 1440",
         {video("137", 1080, "avc1", 30), video("248", 1080, "vp09.00.40.08", 30), opus},
         1440,
         "auto",
         "",
         "248",
         "251"},
        {"AV1 second above 1080",
         {video("137", 1080, "avc1"), video("399", 1080, "av01.0.08M.08"), opus},
         1440,
         "auto",
         "",
         "399",
         "251"},
        {"height before codec",
         {video("248", 1080, "vp9"), video("136", 720, "avc1"), opus},
         1080,
         "auto",
         "",
         "248",
         "251"},
        {"frame rate, then protocol, then bitrate",
         {video("a", 720, "avc1", 30, "https", 9000), video("b", 720, "avc1", 60, "m3u8", 10),
          video("c", 720, "avc1", 60, "http_dash_segments", 10),
          video("d", 720, "avc1", 60, "http_dash_segments", 20), opus},
         1080,
         "auto",
         "",
         "d",
         "251"},
        {"a format without an HTTP URL is not a candidate",
         {[] {
              Json v = video("299", 1080, "avc1");
              v["url"] = "ftp://rr.example/v";
              return v;
          }(),
          video("136", 720, "avc1"), opus},
         1080,
         "auto",
         "",
         "136",
         "251"},
        {"251 beats 140 even with a lower abr",
         {video("137", 1080, "avc1"), audio("140", "mp4a.40.2", 256, "en"), opus},
         1080,
         "auto",
         "",
         "137",
         "251"},
        {"opus beats aac, then abr decides",
         {video("137", 1080, "avc1"), audio("x", "mp4a.40.2", 256), audio("y", "opus", 50),
          audio("z", "opus", 70)},
         1080,
         "auto",
         "",
         "137",
         "z"},
        {"preferred language wins over the score",
         {video("137", 1080, "avc1"), audio("251", "opus", 130, "en"),
          audio("140-1", "mp4a", 128, "fr-FR")},
         1080,
         "fr",
         "",
         "137",
         "140-1"},
        {"preference found in the note only",
         {video("137", 1080, "avc1"), opus, audio("140-2", "mp4a", 128, nullptr, "Français")},
         1080,
         "fr_CA",
         "",
         "137",
         "140-2"},
        {"without the preferred language the original track is taken",
         {video("137", 1080, "avc1"), audio("251-0", "opus", 130, "de", "Deutsch"),
          audio("251-1", "opus", 100, "en", "English original")},
         1080,
         "fr",
         "",
         "137",
         "251-1"},
        {"then the hinted original language",
         {video("137", 1080, "avc1"), audio("251-0", "opus", 130, "de"),
          audio("140-1", "mp4a", 100, "ar")},
         1080,
         "auto",
         "ar",
         "137",
         "140-1"},
        {"a hint that matches nothing keeps every candidate",
         {video("137", 1080, "avc1"), audio("140-1", "mp4a", 100, "ar"),
          audio("251-0", "opus", 130, "de")},
         1080,
         "auto",
         "it",
         "137",
         "251-0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Log::Capture log;
        const std::optional<HdStream> result = choose(c.formats, c.target, c.preferred, c.hint);
        if (!c.videoId) {
            EXPECT_FALSE(result);
            EXPECT_TRUE(log.contains("[HD-WINDOWS][17.14] paire web_embedded absente jusqu’à"));
            continue;
        }
        ASSERT_TRUE(result);
        EXPECT_EQ(result->videoFormatId, c.videoId);
        EXPECT_EQ(result->audioFormatId, c.audioId);
    }
}

TEST(HdFormatChoice, ResultMapHasItsEntriesInOrder) {
    Json v = video("137", 1080, "avc1.640028", 30);
    v["url"] = "https://rr.example/v?c=%20WEB_EMBEDDED%20&pot=abc&clen=99";
    v["filesize"] = 123456789;
    v["http_headers"] = {{"User-Agent", "agent-video"}, {"Referer", " "}, {"X-Num", 5}};
    Json a = audio("251", "opus", 130.5, nullptr, "English original");
    a["url"] = "https://rr.example/a?c=+&clen=4321"; // "+" is a space
    a["http_headers"] = {{"User-Agent", "agent-audio"}, {"Cookie", "c=1"}};
    a["ext"] = nullptr;
    const Json info = {{"http_headers", {{"Accept", "*/*"}, {"User-Agent", "globale"}}},
                       {"formats",
                        {video("135", 480, "avc1"), video("136", 720, "avc1"), v, a,
                         "pas un format", audio("140", "mp4a.40.2", 128, "en")}}};
    Log::Capture log;

    const OrderedJson result =
        WindowsHdService::_resultFromInfo(info, "", "fr", 1440, tools, watch)->toJson();

    std::vector<std::string> keys;
    for (const auto& [key, value] : result.items()) {
        keys.push_back(key);
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"videoUrl",
                                              "audioUrl",
                                              "width",
                                              "height",
                                              "fps",
                                              "videoCodec",
                                              "audioCodec",
                                              "videoFormatId",
                                              "audioFormatId",
                                              "audioLanguage",
                                              "audioTrackName",
                                              "preferredAudioMatched",
                                              "originalAudioSelected",
                                              "availableAudioTracks",
                                              "videoHeaders",
                                              "audioHeaders",
                                              "httpHeaders",
                                              "youtubeClient",
                                              "audioYoutubeClient",
                                              "videoLength",
                                              "audioLength",
                                              "videoExt",
                                              "audioExt",
                                              "videoMimeType",
                                              "audioMimeType",
                                              "availableHeights",
                                              "maxAvailableHeight",
                                              "ytDlpPath",
                                              "denoPath",
                                              "watchUrl",
                                              "source"}));
    const OrderedJson expected = OrderedJson::parse(R"({
        "videoUrl": "https://rr.example/v?c=%20WEB_EMBEDDED%20&pot=abc&clen=99",
        "audioUrl": "https://rr.example/a?c=+&clen=4321",
        "width": 1920, "height": 1080, "fps": 30,
        "videoCodec": "avc1.640028", "audioCodec": "opus",
        "videoFormatId": "137", "audioFormatId": "251",
        "audioLanguage": "en", "audioTrackName": "English original",
        "preferredAudioMatched": false, "originalAudioSelected": true,
        "availableAudioTracks": [
            {"key": "original", "language": "en", "label": "English original", "original": true},
            {"key": "en", "language": "en", "label": "EN", "original": false}],
        "videoHeaders": {"Accept": "*/*", "User-Agent": "agent-video", "X-Num": "5"},
        "audioHeaders": {"Accept": "*/*", "User-Agent": "agent-audio", "Cookie": "c=1"},
        "httpHeaders": {"Accept": "*/*", "User-Agent": "agent-video", "X-Num": "5", "Cookie": "c=1"},
        "youtubeClient": "WEB_EMBEDDED", "audioYoutubeClient": null,
        "videoLength": 123456789, "audioLength": 4321,
        "videoExt": "mp4", "audioExt": "webm",
        "videoMimeType": "video/mp4", "audioMimeType": "audio/mp4",
        "availableHeights": [480, 720, 1080], "maxAvailableHeight": 1080,
        "ytDlpPath": "/outils/yt-dlp", "denoPath": "/outils/deno",
        "watchUrl": "https://www.youtube.com/watch?v=abc",
        "source": "web_embedded qualités strictes 17.21"})");
    EXPECT_EQ(result, expected) << result.dump(2);
    EXPECT_EQ(
        log.lines(),
        (QStringList{"[HD-WINDOWS][17.21] cible 1440p absente pour web_embedded; disponibles=[480, "
                     "720, 1080]",
                     "[HD-WINDOWS][18.7.25] piste audio originale détectée candidats=1",
                     "[HD-WINDOWS][17.14] paire embedded: 1920x1080 30fps video=137/avc1.640028 "
                     "audio=251/opus",
                     "[HD-WINDOWS][17.14] embedded GVS: videoClient=WEB_EMBEDDED videoPOT=true "
                     "audioClient=inconnu audioPOT=false"}));
}

TEST(HdFormatChoice, HeightsOnOfferAndTheMissingTargetLine) {
    const Json formats = {video("134", 360, "avc1"), video("135", 480, "avc1"),
                          video("133", 240, "avc1"), video("137", 1080, "avc1"),
                          video("136", 720, "avc1"), video("137b", 1080, "vp9"),
                          audio("251", "opus", 1)};
    Log::Capture log;
    const HdStream result = *choose(formats, 1440);
    EXPECT_EQ(result.availableHeights, QList<int>({360, 480, 720, 1080}));
    EXPECT_EQ(result.maxAvailableHeight, 1080);
    EXPECT_EQ(result.videoFormatId, "137b");
    EXPECT_TRUE(log.contains("[HD-WINDOWS][17.21] cible 1440p absente pour web_embedded; "
                             "disponibles=[360, 480, 720, 1080]"));
    // Asking for the highest never reports a missing target.
    Log::Capture second;
    EXPECT_EQ(choose(formats, 0)->videoFormatId, "137b");
    EXPECT_FALSE(second.contains("[HD-WINDOWS][17.21]"));
}

TEST(HdFormatChoice, LanguageCodesAndMatching) {
    const std::pair<QString, QString> codes[] = {
        {"", "auto"},    {" UND ", "auto"}, {"Auto", "auto"}, {"fr_CA", "fr"},
        {"en-US", "en"}, {"-x", "-x"},      {" AR ", "ar"},
    };
    for (const auto& [raw, normalized] : codes) {
        EXPECT_EQ(hd::normalizeLanguageCode(raw), normalized) << raw.toStdString();
    }
    struct Case {
        Json format;
        QString code;
        bool matches;
    };
    const Case cases[] = {
        {{{"language", "fr-FR"}}, "fr", true},
        {{{"format_note", "Arabic"}}, "ar", true},
        {{{"audio_track_name", "العربية"}}, "ar", true},
        {{{"format", "251 - audio only [es]"}}, "es", true},
        {{{"audio_track", "Deutsch"}}, "de", true},
        {{{"format_note", "english"}}, "auto", false},
        {{{"format_note", "italiano"}}, "it", false},
        {{{"language", "it"}}, "it", true},
        {{{"format_note", "[fr]"}}, "en", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(hd::matchesLanguage(c.format, c.code), c.matches)
            << c.format.dump() << ' ' << c.code.toStdString();
    }
    const Json noteOnly = {{"format_note", "English (original)"}};
    EXPECT_EQ(hd::languageCode(noteOnly), "en");
    EXPECT_TRUE(hd::isOriginalTrack(noteOnly));
    EXPECT_TRUE(hd::isOriginalTrack({{"audio_track_name", "عربي أصلي"}}));
    EXPECT_EQ(hd::languageCode({{"language", "und"}}), "und");
}

TEST(HdFormatChoice, TrackLabelsAndTheTrackList) {
    EXPECT_EQ(hd::trackLabel({{"audio_track_name", " Français "}, {"format_note", "x"}}),
              "Français");
    EXPECT_EQ(hd::trackLabel({{"audio_track", "Piste 2"}, {"format_note", "x"}}), "Piste 2");
    EXPECT_EQ(hd::trackLabel({{"format_note", "medium"}}), "medium");
    EXPECT_EQ(hd::trackLabel({{"language", "de"}}), "DE");
    EXPECT_EQ(hd::trackLabel(Json::object()), "Piste audio");

    const Json formats = {audio("251-0", "opus", 1, "fr"),
                          audio("140-0", "mp4a", 1, "fr"),
                          audio("251-1", "opus", 1, nullptr, "medium"),
                          audio("251-2", "opus", 1, "en", "original"),
                          audio("140-2", "mp4a", 1, "en", "original, default"),
                          video("137", 1080, "avc1")};
    const QList<HdAudioTrack> tracks = hd::audioTrackList(formats);
    ASSERT_EQ(tracks.size(), 2);
    EXPECT_EQ(tracks[0], (HdAudioTrack{"fr", "fr", "FR", false}));
    EXPECT_EQ(tracks[1].key, "original");
    EXPECT_EQ(tracks[1].language, "en");
}

TEST(HdFormatChoice, FieldReadersLengthsAndMediaTypes) {
    const Json f = {{"h", 1079.6}, {"t", " 720 "}, {"b", true}, {"r", "12.5"}, {"s", "  "}};
    EXPECT_EQ(hd::integerField(f, "h"), 1080);
    EXPECT_EQ(hd::integerField(f, "t"), 720);
    EXPECT_EQ(hd::integerField(f, "b"), 0);
    EXPECT_EQ(hd::integerField(f, "absent"), 0);
    EXPECT_DOUBLE_EQ(hd::realField(f, "r"), 12.5);
    EXPECT_EQ(hd::textField(f, "s"), std::nullopt);

    EXPECT_EQ(hd::byteLength({{"filesize", 0}, {"filesize_approx", 77.4}}), 77);
    EXPECT_EQ(hd::byteLength({{"filesize", -1}, {"url", "https://x/y?clen=88"}}), 88);
    EXPECT_EQ(hd::byteLength({{"url", "https://x/y?clen=abc"}}), 0);
    EXPECT_EQ(hd::mediaType({{"mime_type", "video/mp4; codecs=\"avc1\""}}, true),
              "video/mp4; codecs=\"avc1\"");
    EXPECT_EQ(hd::mediaType({{"ext", "WEBM"}}, false), "audio/webm");
    EXPECT_EQ(hd::mediaType({{"mime_type", "mp4"}}, true), "video/mp4");

    EXPECT_TRUE(hd::isVideoOnly({{"vcodec", "avc1"}}));
    EXPECT_FALSE(hd::isVideoOnly({{"vcodec", "avc1"}, {"acodec", "mp4a"}}));
    EXPECT_TRUE(hd::isAudioOnly({{"acodec", "opus"}, {"vcodec", "none"}}));
    EXPECT_FALSE(hd::isAudioOnly({{"acodec", "none"}}));
}

TEST(HdFormatChoice, AnswersWithoutAFormatListGiveNothing) {
    for (const Json& info : {Json::array(), Json{{"formats", "non"}}, Json{{"title", "x"}},
                             Json{{"formats", Json::array()}}}) {
        EXPECT_FALSE(WindowsHdService::_resultFromInfo(info, "", "auto", 1080, tools, watch))
            << info.dump();
    }
}
