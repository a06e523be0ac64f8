#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QList>
#include <QPair>
#include <QUrl>
#include <chrono>
#include <memory>

namespace mirelo {

struct HttpRequest {
    static constexpr qint64 defaultMaxBodyBytes = 32 * 1024 * 1024;

    QUrl url;
    QByteArray method = "GET";
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    // Bound on the whole exchange, from sending to the last byte of the answer.
    std::chrono::milliseconds timeLimit{15000};
    // The largest answer body taken; a larger one is refused as malformed as soon as it is
    // announced or received, and nothing more of it is read.
    qint64 maxBodyBytes = defaultMaxBodyBytes;
};

// An HTTP answer of any status. Transport problems are failures, never answers.
struct HttpResponse {
    // Zero bytes the client leaves after the body, inside its allocation (up to its capacity),
    // so that readers that read past the end in blocks, like simdjson, can read the body where
    // it lies instead of copying it.
    static constexpr qsizetype bodyPadding = 64;

    int status = 0;
    QByteArray contentType;
    QByteArray body;

    bool isSuccess() const { return status >= 200 && status <= 299; }
};

// A set of connections, kept open between requests, run on the calling thread's event loop.
// HTTPS answers are taken only from certificates the system's authorities vouch for (as with
// OpenSSL, the variables SSL_CERT_FILE and SSL_CERT_DIR replace the system's file and folder of
// them); the proxy variables (http_proxy, https_proxy, all_proxy, no_proxy) are followed, except
// for loopback addresses, which are always reached directly. send() throws a Failure of kind
// network (no answer, connection dropped), timeout (time limit passed), fatal (body past its bound)
// or other (client closed). Requests still running when the client is closed or destroyed end with
// that failure on a later turn of the event loop; they never resume inside close() or the
// destructor.
class HttpClient {
public:
    HttpClient();
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    QCoro::Task<HttpResponse> send(HttpRequest request);
    void close();
    bool isClosed() const;

private:
    struct State;
    std::shared_ptr<State> _state;
};

} // namespace mirelo
