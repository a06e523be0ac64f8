#pragma once

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUrl>
#include <functional>
#include <memory>

namespace mirelo::test {

// Stands in for the user's browser: the opener handed to the sign-in in place of the system
// browser. It fetches the consent page and follows Google's redirect to the loopback listener,
// as a browser does, and keeps the page it ended on.
class TestBrowser {
public:
    enum class User { answers, closesTheTab };
    User user = User::answers;
    // The system could not start a browser at all.
    bool broken = false;

    std::function<bool(const QUrl&)> opener() {
        return [this](const QUrl& url) {
            opened.append(url);
            if (broken) {
                return false;
            }
            if (user == User::answers) {
                visit(url);
            }
            return true;
        };
    }

    // Loads `url` and whatever it redirects to.
    void visit(const QUrl& url) {
        finished = false;
        QNetworkRequest request(url);
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                             QNetworkRequest::NoLessSafeRedirectPolicy);
        QNetworkReply* reply = _network->get(request);
        QObject::connect(reply, &QNetworkReply::finished, reply, [this, reply] {
            finalUrl = reply->url();
            finalStatus = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            finalPage = reply->readAll();
            finished = true;
            reply->deleteLater();
        });
    }

    QList<QUrl> opened;
    bool finished = false;
    QUrl finalUrl;
    int finalStatus = 0;
    QByteArray finalPage;

private:
    std::unique_ptr<QNetworkAccessManager> _network = std::make_unique<QNetworkAccessManager>();
};

} // namespace mirelo::test
