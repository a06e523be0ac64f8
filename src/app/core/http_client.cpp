#include "core/http_client.h"

#include "core/curl_session.h"
#include "core/failure.h"

#include <QHostAddress>
#include <QObject>
#include <algorithm>
#include <coroutine>
#include <cstdlib>
#include <cstring>
#include <unordered_set>

namespace mirelo {

namespace {

class Transfer;

} // namespace

struct HttpClient::State {
    std::shared_ptr<CurlSession> session = std::make_shared<CurlSession>();
    std::unordered_set<Transfer*> transfers;
    // The context of the call that ends the requests of a closed client; handed to deleteLater,
    // as that call may drop the last owner of this state.
    QObject* context = new QObject;
    bool closed = false;

    ~State() { context->deleteLater(); }
};

namespace {

Failure cancelled() {
    return Failure(FailureKind::other, QStringLiteral("Requête annulée."));
}

// The variables OpenSSL reads in its default setup replace the system's file and folder of
// authorities, which libcurl otherwise names itself.
void setAuthorities(CURL* easy) {
    for (const auto& [variable, option] :
         {std::pair{"SSL_CERT_FILE", CURLOPT_CAINFO}, std::pair{"SSL_CERT_DIR", CURLOPT_CAPATH}}) {
        if (const char* path = std::getenv(variable); path && *path) {
            curl_easy_setopt(easy, option, path);
        }
    }
}

bool isLoopback(const QUrl& url) {
    const QString host = url.host();
    return host == QLatin1String("localhost") || QHostAddress(host).isLoopback();
}

// One request on the session: its libcurl handle, what has come of the answer, and the
// coroutine waiting for its end. Lives in that coroutine's frame.
class Transfer {
public:
    Transfer(CurlSession& session, std::unordered_set<Transfer*>& running,
             const HttpRequest& request)
        : _session(session), _running(running), _easy(curl_easy_init()),
          _limit(request.maxBodyBytes) {
        _errorText[0] = '\0';
        const QByteArray url = request.url.toEncoded();
        curl_easy_setopt(_easy, CURLOPT_URL, url.constData());
        curl_easy_setopt(_easy, CURLOPT_PROTOCOLS_STR, "http,https");
        // Redirections are followed, but never from HTTPS to plain HTTP.
        curl_easy_setopt(_easy, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(_easy, CURLOPT_MAXREDIRS, 50L);
        curl_easy_setopt(_easy, CURLOPT_REDIR_PROTOCOLS_STR,
                         request.url.scheme() == QLatin1String("https") ? "https" : "http,https");
        // Compressed answers are taken and expanded; requests that do not name their agent
        // send a browser's generic one, as some hosts refuse requests without.
        curl_easy_setopt(_easy, CURLOPT_ACCEPT_ENCODING, "");
        curl_easy_setopt(_easy, CURLOPT_USERAGENT, "Mozilla/5.0");
        curl_easy_setopt(_easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(_easy, CURLOPT_TIMEOUT_MS,
                         std::max<long>(1, static_cast<long>(request.timeLimit.count())));
        curl_easy_setopt(_easy, CURLOPT_MAXFILESIZE_LARGE,
                         static_cast<curl_off_t>(request.maxBodyBytes));
        curl_easy_setopt(_easy, CURLOPT_ERRORBUFFER, _errorText);
        curl_easy_setopt(_easy, CURLOPT_WRITEFUNCTION, &Transfer::_onData);
        curl_easy_setopt(_easy, CURLOPT_WRITEDATA, this);
        setAuthorities(_easy);
        // The application's own loopback servers are never reached through a proxy, whatever
        // the proxy variables say.
        if (isLoopback(request.url)) {
            curl_easy_setopt(_easy, CURLOPT_PROXY, "");
        }
#ifdef Q_OS_WIN
        // A bundle of authorities has no fixed place on Windows: the system's store is used,
        // whichever TLS library libcurl was built with.
        curl_easy_setopt(_easy, CURLOPT_SSL_OPTIONS, long(CURLSSLOPT_NATIVE_CA));
#endif

        if (request.method == "HEAD") {
            curl_easy_setopt(_easy, CURLOPT_NOBODY, 1L);
        } else if (request.method != "GET" || !request.body.isEmpty()) {
            if (request.method != "POST") {
                curl_easy_setopt(_easy, CURLOPT_CUSTOMREQUEST, request.method.constData());
            }
            if (!request.body.isEmpty() || request.method == "POST") {
                curl_easy_setopt(_easy, CURLOPT_POSTFIELDSIZE_LARGE,
                                 static_cast<curl_off_t>(request.body.size()));
                curl_easy_setopt(_easy, CURLOPT_COPYPOSTFIELDS, request.body.constData());
            }
        }
        // A body is sent at once: waiting for "100 Continue", which libcurl asks for before a
        // large one, would cost a round trip, or a second with servers that never send it.
        _headers = curl_slist_append(_headers, "Expect:");
        for (const auto& [name, value] : request.headers) {
            // "Name;" is libcurl's way of sending a header with an empty value.
            const QByteArray line = value.isEmpty() ? name + ';' : name + ": " + value;
            _headers = curl_slist_append(_headers, line.constData());
        }
        curl_easy_setopt(_easy, CURLOPT_HTTPHEADER, _headers);

        _running.insert(this);
        _session.start(_easy, [this](CURLcode result) {
            _result = result;
            end();
        });
    }

    ~Transfer() {
        _session.stop(_easy);
        _running.erase(this);
        curl_easy_cleanup(_easy);
        curl_slist_free_all(_headers);
    }

    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;

    // Waits for the end of the exchange: its answer, its failure or its cancellation.
    struct Ending {
        Transfer* transfer;
        bool await_ready() const noexcept { return transfer->_ended; }
        void await_suspend(std::coroutine_handle<> waiter) noexcept { transfer->_waiter = waiter; }
        void await_resume() const noexcept {}
    };
    Ending ending() {
        return Ending{this};
    }

    // Stops the exchange at once; the waiting coroutine is resumed by end().
    void cancel() {
        _session.stop(_easy);
        _cancelled = true;
    }
    bool isCancelled() const {
        return _cancelled;
    }
    bool hasEnded() const {
        return _ended;
    }
    void end() {
        _ended = true;
        if (_waiter) {
            std::exchange(_waiter, nullptr).resume();
        }
    }

    CURL* easy() const {
        return _easy;
    }
    CURLcode result() const {
        return _result;
    }
    bool tooLarge() const {
        return _tooLarge || _result == CURLE_FILESIZE_EXCEEDED;
    }
    QString errorText() const {
        return _errorText[0] ? QString::fromUtf8(_errorText)
                             : QString::fromUtf8(curl_easy_strerror(_result));
    }

    // The body, followed by HttpResponse::bodyPadding zero bytes in the same allocation.
    QByteArray takePaddedBody() {
        _body.reserve(_body.size() + HttpResponse::bodyPadding);
        std::memset(_body.data() + _body.size(), 0, HttpResponse::bodyPadding);
        return std::move(_body);
    }

private:
    static size_t _onData(char* data, size_t, size_t bytes, void* transfer) {
        auto& self = *static_cast<Transfer*>(transfer);
        if (self._body.size() + qint64(bytes) > self._limit) {
            self._tooLarge = true;
            return CURL_WRITEFUNC_ERROR;
        }
        if (self._body.isEmpty()) {
            curl_off_t announced = -1;
            curl_easy_getinfo(self._easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
            self._body.reserve(
                std::min<qint64>(std::max<qint64>(announced, qint64(bytes)), self._limit) +
                HttpResponse::bodyPadding);
        }
        self._body.append(data, qsizetype(bytes));
        return bytes;
    }

    CurlSession& _session;
    std::unordered_set<Transfer*>& _running;
    CURL* _easy;
    curl_slist* _headers = nullptr;
    qint64 _limit;
    QByteArray _body;
    bool _tooLarge = false;
    bool _cancelled = false;
    bool _ended = false;
    CURLcode _result = CURLE_OK;
    std::coroutine_handle<> _waiter;
    char _errorText[CURL_ERROR_SIZE];
};

} // namespace

HttpClient::HttpClient() : _state(std::make_shared<State>()) {}

HttpClient::~HttpClient() {
    close();
}

bool HttpClient::isClosed() const {
    return _state->closed;
}

void HttpClient::close() {
    if (_state->closed) {
        return;
    }
    _state->closed = true;
    for (Transfer* transfer : _state->transfers) {
        transfer->cancel();
    }
    // Resuming the waiting coroutines now would run them inside this call; they end on the next
    // turn of the event loop, while their frames keep the state alive.
    QMetaObject::invokeMethod(
        _state->context,
        [weakState = std::weak_ptr<State>(_state)] {
            const std::shared_ptr<State> state = weakState.lock();
            if (!state) {
                return;
            }
            // Each end may destroy other transfers: look for the next one afresh.
            for (;;) {
                const auto waiting =
                    std::find_if(state->transfers.begin(), state->transfers.end(),
                                 [](Transfer* transfer) { return !transfer->hasEnded(); });
                if (waiting == state->transfers.end()) {
                    return;
                }
                (*waiting)->end();
            }
        },
        Qt::QueuedConnection);
}

QCoro::Task<HttpResponse> HttpClient::send(HttpRequest request) {
    const std::shared_ptr<State> state = _state;
    if (state->closed) {
        throw cancelled();
    }
    const QString host = request.url.host();
    Transfer transfer(*state->session, state->transfers, request);
    Transfer::Ending ending = transfer.ending();
    co_await ending;

    if (transfer.isCancelled()) {
        throw cancelled();
    }
    if (transfer.result() == CURLE_OPERATION_TIMEDOUT) {
        throw Failure(FailureKind::timeout,
                      QStringLiteral("%1 n’a pas répondu à temps.").arg(host));
    }
    if (transfer.tooLarge()) {
        throw Failure(FailureKind::fatal,
                      QStringLiteral("La réponse de %1 dépasse %2 Mio : elle est refusée.")
                          .arg(host)
                          .arg(double(request.maxBodyBytes) / (1024 * 1024)));
    }
    HttpResponse response;
    long status = 0;
    curl_easy_getinfo(transfer.easy(), CURLINFO_RESPONSE_CODE, &status);
    response.status = static_cast<int>(status);
    if (transfer.result() != CURLE_OK || response.status == 0) {
        throw Failure(
            FailureKind::network,
            QStringLiteral("Connexion à %1 impossible : %2").arg(host, transfer.errorText()));
    }
    const char* contentType = nullptr;
    curl_easy_getinfo(transfer.easy(), CURLINFO_CONTENT_TYPE, &contentType);
    response.contentType = contentType;
    response.body = transfer.takePaddedBody();
    co_return response;
}

} // namespace mirelo
