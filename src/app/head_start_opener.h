#pragma once

#include "player/media_player.h"
#include "services/youtube/youtube_service.h"

#include <QMutex>
#include <QObject>
#include <QThread>
#include <QWaitCondition>
#include <functional>
#include <memory>
#include <optional>

namespace mirelo {

// Asks YouTube for a video's 360p address, and its description when wanted, and opens the address
// ahead in a new player (`MediaPlayer::openAhead`), on a thread of its own: the GUI thread's event
// loop does not run until the window's first frame, and the stream's opening need not wait for
// it. The media libraries are loaded there too, once the requests are out: loading them holds
// the dynamic loader's lock, which every new thread waits for, the network's own included. The
// player and the description are handed over to the thread that made the opener, where `opened`
// or `failed`, and `described`, are called; an opener destroyed first ends its thread and drops
// what it had not handed over.
class HeadStartOpener : public QObject {
    Q_OBJECT

public:
    using Opened = std::function<void(QString address, std::unique_ptr<MediaPlayer> player)>;
    using Failed = std::function<void(QString reason)>;
    // The description, or why there is none.
    using Described = std::function<void(std::optional<VideoItem> video, QString failure)>;

    HeadStartOpener(QString videoId, Endpoints endpoints, std::chrono::milliseconds timeLimit,
                    MediaPlayerTuning tuning, Opened opened, Failed failed,
                    Described described = {}, QObject* parent = nullptr);
    ~HeadStartOpener() override;

    // Returns once the answers still to come (the player or why there is none, and the
    // description when asked for) are handed over, or after `limit`. Those handed over wait in
    // the queue of the thread that made the opener.
    void waitForAnswers(std::chrono::milliseconds limit);

private:
    void _answerHandedOver();

    QThread _thread;
    QMutex _lock;
    QWaitCondition _answered;
    int _answersDue = 1;
};

} // namespace mirelo
