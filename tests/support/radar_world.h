#pragma once

#include "core/failure.h"
#include "fakes/fake_web_server.h"
#include "fakes/youtube_search_index.h"
#include "services/recommendations/radar_service.h"
#include "services/store/hidden_channels_service.h"
#include "services/store/library_service.h"
#include "support/temp_store.h"

#include <QDateTime>

namespace mirelo::test {

// A Radar over a library stored on disk, searching a seeded index on a fake YouTube. The
// library watched Minecraft and a pie recipe and keeps a volcano documentary; its four queries
// find new videos, the library's own, a third video of one channel and a nursery rhyme.
class RadarWorld {
public:
    static inline const QStringList normalQueries = {"minecraft survie hardcore",
                                                     "recette tarte pommes", "volcans islande",
                                                     "volcans islande minecraft"};

    static VideoItem video(const QString& id, const QString& title, const QString& channel,
                           int minutes) {
        VideoItem item;
        item.id = id;
        item.title = title;
        item.author = channel;
        item.channelId = channelIdOf(channel);
        item.thumbnailUrl = QStringLiteral("https://i.ytimg.com/vi/%1/hqdefault.jpg").arg(id);
        item.duration = std::chrono::minutes(minutes);
        return item;
    }

    // "UC" and the name's letters, padded to a channel id's 24 characters.
    static QString channelIdOf(const QString& channel) {
        QString letters;
        for (const QChar c : channel) {
            if (c.isLetterOrNumber() && c.unicode() < 128) {
                letters.append(c);
            }
        }
        return (QStringLiteral("UC") + letters).leftJustified(24, QLatin1Char('0'));
    }

    static IndexedVideo indexed(const QString& id, const QString& title, const QString& channel,
                                int minutes, qint64 views = 12500) {
        return {id, title, channel, channelIdOf(channel), minutes * 60, views, QString()};
    }

    RadarWorld() { index.serveOn(server); }

    // The library and the index described above.
    void seed() {
        store->setText("mirelo.history.v1",
                       listJson({
                           video("h1", "Minecraft survie hardcore", "Alpha", 20),
                           video("h2", "Recette tarte pommes", "Beta", 10),
                       }));
        store->setText("mirelo.favorites.v1",
                       listJson({video("f1", "Volcans d’Islande", "Géo", 30)}));
        library.initialize();
        seedIndex(index);
    }

    // The index described above.
    static void seedIndex(YoutubeSearchIndex& index) {
        index.add(normalQueries[0],
                  {indexed("h1", "Minecraft survie hardcore", "Alpha", 20),
                   indexed("m1", "Minecraft survie 100 jours", "Alpha", 25),
                   indexed("m2", "Minecraft hardcore record du monde", "Delta", 12),
                   indexed("m3", "Minecraft hardcore sans mourir", "Delta", 15),
                   indexed("m4", "Minecraft hardcore la fin", "Delta", 18),
                   indexed("m5", "Survie en forêt", "Omega", 30)});
        index.add(normalQueries[1],
                  {indexed("r1", "Tarte aux pommes de grand-mère", "Chef Paul", 8),
                   indexed("r2", "Recette de pâte brisée", "Chef Paul", 6),
                   indexed("r3", "Comptines et tarte pour bébé", "Petits Loups", 3)});
        index.add(normalQueries[2],
                  {indexed("v1", "Éruption en Islande : les images", "Géo", 14),
                   indexed("v2", "Volcans : comment ils naissent", "Science Plus", 22),
                   indexed("f1", "Volcans d’Islande", "Géo", 30)});
        index.add(normalQueries[3], {indexed("m1", "Minecraft survie 100 jours", "Alpha", 25),
                                     indexed("v3", "Minecraft volcans géants", "Builder", 9)});
    }

    static QString listJson(const QList<VideoItem>& videos) {
        OrderedJson array = OrderedJson::array();
        for (const VideoItem& item : videos) {
            array.push_back(item.toJson());
        }
        return qs(array.dump());
    }

    RadarServiceOptions options() {
        RadarServiceOptions options;
        options.youtube.endpoints.youtubeWeb = server.baseUrl().toString();
        options.youtube.endpoints.youtubeThumbnails = server.baseUrl().toString();
        options.youtube.searchRetryDelay = std::chrono::milliseconds(1);
        options.now = [this] {
            if (clockFails) {
                throw Failure(FailureKind::other, QStringLiteral("Horloge indisponible"));
            }
            return now;
        };
        options.youngAudienceLevel = [this] { return youngAudience; };
        return options;
    }

    TempStore store;
    FakeWebServer server;
    YoutubeSearchIndex index;
    LibraryService library{*store};
    HiddenChannelsService hidden{*store};
    QDateTime now = QDateTime(QDate(2025, 3, 14), QTime(20, 0));
    YoungAudienceLevel youngAudience = YoungAudienceLevel::off;
    // Makes every generation fail, as an error the Radar does not expect would.
    bool clockFails = false;
    RadarService radar{*store, library, hidden, options()};
};

} // namespace mirelo::test
