#pragma once

#include "app_services.h"
#include "core/preference_store.h"
#include "fakes/fake_web_server.h"
#include "fakes/youtube_search_index.h"
#include "services/recommendations/radar_service.h"
#include "youtube/youtube_fixtures.h"

#include <memory>

namespace mirelo::test {

// A Radar like the process's own, but searching a fake YouTube on 127.0.0.1 that knows none of
// its queries, and without yt-dlp: the home tab's loading state ends as soon as it starts, on
// the empty Radar, whatever the machine's network does. For a window built with the process's
// services whose test is about something else than the Radar.
class FakeYoutubeRadar {
public:
    FakeYoutubeRadar() { _index.serveOn(_youtube); }
    ~FakeYoutubeRadar() { AppServices::instance().useStandard(); }

    // The Radar over `library` and `hidden`, made on the first call.
    RadarService* over(LibraryService& library, HiddenChannelsService& hidden) {
        if (!_radar) {
            RadarServiceOptions options;
            options.youtube.endpoints = endpointsOf(_youtube);
            _radar = std::make_unique<RadarService>(PreferenceStore::instance(), library, hidden,
                                                    options);
        }
        return _radar.get();
    }

    // The process's own services but for this Radar, for the next screens; before the first.
    void useWithProcessServices() {
        AppServiceSet services = AppServiceSet::standard();
        services.radar = over(*services.library, *services.hiddenChannels);
        AppServices::instance().use(std::move(services));
    }

    // The queries the Radar asked.
    const QStringList& queries() const { return _index.queries(); }

private:
    FakeWebServer _youtube;
    YoutubeSearchIndex _index;
    std::unique_ptr<RadarService> _radar;
};

} // namespace mirelo::test
