#include "core/curl_session.h"

#include <QObject>
#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>
#include <climits>
#include <mutex>

namespace mirelo {

namespace {

void initialiseCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

} // namespace

CurlSession::CurlSession()
    : _multi((initialiseCurlOnce(), curl_multi_init())), _objects(new QObject),
      _timer(new QTimer(_objects)) {
    _timer->setSingleShot(true);
    QObject::connect(_timer, &QTimer::timeout, _objects, [this] { _act(CURL_SOCKET_TIMEOUT, 0); });
    curl_multi_setopt(_multi, CURLMOPT_SOCKETFUNCTION, &CurlSession::_onSocket);
    curl_multi_setopt(_multi, CURLMOPT_SOCKETDATA, this);
    curl_multi_setopt(_multi, CURLMOPT_TIMERFUNCTION, &CurlSession::_onTimer);
    curl_multi_setopt(_multi, CURLMOPT_TIMERDATA, this);
}

CurlSession::~CurlSession() {
    for (const auto& [easy, ended] : _running) {
        curl_multi_remove_handle(_multi, easy);
    }
    // Closing the kept connections must not call back into a session being destroyed.
    curl_multi_setopt(_multi, CURLMOPT_SOCKETFUNCTION, nullptr);
    curl_multi_setopt(_multi, CURLMOPT_TIMERFUNCTION, nullptr);
    curl_multi_cleanup(_multi);
    _timer->stop();
    for (QObject* object : _objects->children()) {
        object->disconnect();
        if (auto* notifier = qobject_cast<QSocketNotifier*>(object)) {
            notifier->setEnabled(false);
        }
    }
    _objects->deleteLater();
}

void CurlSession::start(CURL* easy, EndHandler ended) {
    _running.emplace(easy, std::move(ended));
    curl_multi_add_handle(_multi, easy);
}

void CurlSession::stop(CURL* easy) {
    _running.erase(easy);
    std::erase_if(_ended, [easy](const auto& end) { return end.first == easy; });
    curl_multi_remove_handle(_multi, easy);
}

int CurlSession::_onSocket(CURL*, curl_socket_t socket, int what, void* session, void*) {
    auto& self = *static_cast<CurlSession*>(session);
    if (what == CURL_POLL_REMOVE) {
        const auto found = self._watches.find(socket);
        if (found != self._watches.end()) {
            for (QSocketNotifier* notifier : {found->second.reading, found->second.writing}) {
                if (notifier) {
                    notifier->setEnabled(false);
                    notifier->deleteLater();
                }
            }
            self._watches.erase(found);
        }
        return 0;
    }
    Watch& watch = self._watches[socket];
    const auto watchFor = [&self, socket](QSocketNotifier*& notifier, QSocketNotifier::Type type,
                                          int event, bool wanted) {
        if (!notifier) {
            if (!wanted) {
                return;
            }
            notifier = new QSocketNotifier(socket, type, self._objects);
            QObject::connect(notifier, &QSocketNotifier::activated, self._objects,
                             [&self, socket, event] { self._act(socket, event); });
        }
        notifier->setEnabled(wanted);
    };
    watchFor(watch.reading, QSocketNotifier::Read, CURL_CSELECT_IN,
             what == CURL_POLL_IN || what == CURL_POLL_INOUT);
    watchFor(watch.writing, QSocketNotifier::Write, CURL_CSELECT_OUT,
             what == CURL_POLL_OUT || what == CURL_POLL_INOUT);
    return 0;
}

int CurlSession::_onTimer(CURLM*, long milliseconds, void* session) {
    QTimer& timer = *static_cast<CurlSession*>(session)->_timer;
    if (milliseconds < 0) {
        timer.stop();
    } else {
        timer.start(static_cast<int>(std::min<long>(milliseconds, INT_MAX)));
    }
    return 0;
}

void CurlSession::_act(curl_socket_t socket, int events) {
    // A handler may drop the last owner of this session.
    const std::shared_ptr<CurlSession> self = shared_from_this();
    int running = 0;
    curl_multi_socket_action(_multi, socket, events, &running);
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(_multi, &left)) {
        if (message->msg == CURLMSG_DONE) {
            _ended.emplace_back(message->easy_handle, message->data.result);
        }
    }
    for (const auto& [easy, result] : _ended) {
        curl_multi_remove_handle(_multi, easy);
    }
    _reportEnds();
}

void CurlSession::_reportEnds() {
    while (!_ended.empty()) {
        const auto [easy, result] = _ended.front();
        _ended.erase(_ended.begin());
        const auto found = _running.find(easy);
        if (found == _running.end()) {
            continue;
        }
        const EndHandler ended = std::move(found->second);
        _running.erase(found);
        ended(result);
    }
}

} // namespace mirelo
