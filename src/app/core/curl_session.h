#pragma once

#include <curl/curl.h>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

class QObject;
class QSocketNotifier;
class QTimer;

namespace mirelo {

// A libcurl multi handle run by the event loop of the thread that made it: a socket notifier per
// socket libcurl watches and a single-shot timer for its time-outs, so that transfers run
// without a thread of their own. Connections are kept open and reused across transfers, as
// libcurl does, until the session is destroyed.
// Owned through a shared_ptr: the session keeps itself alive while it reports ends.
class CurlSession : public std::enable_shared_from_this<CurlSession> {
public:
    using EndHandler = std::function<void(CURLcode)>;

    CurlSession();
    ~CurlSession();
    CurlSession(const CurlSession&) = delete;
    CurlSession& operator=(const CurlSession&) = delete;

    // Starts `easy`, configured and owned by the caller; `ended` is called once, with libcurl's
    // result, on a later turn of the event loop and outside any libcurl call.
    void start(CURL* easy, EndHandler ended);
    // Takes `easy` back, running or not; its end is no longer reported.
    void stop(CURL* easy);

private:
    // The notifiers of one socket, made when libcurl first asks to watch it in each direction.
    struct Watch {
        QSocketNotifier* reading = nullptr;
        QSocketNotifier* writing = nullptr;
    };

    static int _onSocket(CURL* easy, curl_socket_t socket, int what, void* session, void*);
    static int _onTimer(CURLM* multi, long milliseconds, void* session);
    void _act(curl_socket_t socket, int events);
    void _reportEnds();

    CURLM* _multi;
    // Parent of the notifiers and the timer, which are handed to deleteLater: they may be the
    // sender of the signal being handled when the session goes.
    QObject* _objects;
    QTimer* _timer;
    std::unordered_map<curl_socket_t, Watch> _watches;
    std::unordered_map<CURL*, EndHandler> _running;
    std::vector<std::pair<CURL*, CURLcode>> _ended;
};

} // namespace mirelo
