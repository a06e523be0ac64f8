// From Enter in the search field to the first result card drawn, with a fake YouTube answering
// at once, then the resident memory after ten searches of 20 results each scrolled through.
#include "app_services.h"
#include "fakes/fake_web_server.h"
#include "screens/search_answers.h"
#include "startup.h"
#include "support/eventually.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cstdio>

using namespace mirelo;
using namespace mirelo::test;

namespace {

constexpr int searches = 10;
constexpr int resultsPerSearch = 20;

QQuickItem* findVisible(QQuickItem* root, const QString& name) {
    if (!root->isVisible()) {
        return nullptr;
    }
    if (root->objectName() == name) {
        return root;
    }
    for (QQuickItem* child : root->childItems()) {
        if (QQuickItem* found = findVisible(child, name)) {
            return found;
        }
    }
    return nullptr;
}

qint64 residentKib() {
    QFile status(QStringLiteral("/proc/self/status"));
    status.open(QIODevice::ReadOnly);
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:")) {
            return line.mid(6).trimmed().split(' ').first().toLongLong();
        }
    }
    return 0;
}

QByteArray picture(int n) {
    QImage image(480, 360, QImage::Format_RGB32);
    image.fill(QColor::fromHsv((n * 37) % 360, 160, 200));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG");
    return bytes;
}

} // namespace

int main(int argc, char* argv[]) {
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", (home.path() + "/data").toUtf8());
    qputenv("XDG_CACHE_HOME", (home.path() + "/cache").toUtf8());
    prepareProcess();
    QGuiApplication application(argc, argv);

    FakeWebServer server;
    QList<QByteArray> answers;
    for (int s = 0; s < searches; ++s) {
        QList<SearchHit> hits;
        for (int n = 0; n < resultsPerSearch; ++n) {
            const int number = s * resultsPerSearch + n;
            const QString id = QStringLiteral("bench%1").arg(number, 6, 10, QLatin1Char('0'));
            hits.append({id, QStringLiteral("Résultat numéro %1").arg(number), 1000 * number,
                         QStringLiteral("Une description de quelques mots pour la carte.")});
            FakeAnswer thumbnail;
            thumbnail.contentType = "image/jpeg";
            thumbnail.body = picture(number);
            thumbnail.extraHeaders = {{"Cache-Control", "public, max-age=7200"}};
            server.on(QStringLiteral("/vi/%1/hqdefault.jpg").arg(id), thumbnail);
        }
        answers.append(searchAnswer(hits));
    }
    server.on(QStringLiteral("/youtubei/v1/search"), [&answers](const FakeRequest& request) {
        const int s =
            QString::fromUtf8(request.body).section(QStringLiteral("requete "), 1).left(1).toInt();
        return FakeAnswer::json(answers.value(s));
    });
    AppServiceSet screens = AppServiceSet::standard();
    screens.youtube = YoutubeServiceOptions();
    for (QString* host :
         {&screens.youtube.endpoints.youtubeWeb, &screens.youtube.endpoints.youtubeApi,
          &screens.youtube.endpoints.youtubeThumbnails}) {
        *host = server.baseUrl().toString();
    }
    AppServices::instance().use(std::move(screens));

    initializeServices();
    QQmlApplicationEngine engine;
    QQuickWindow* window = showRootApplication(engine);
    if (!window || !QTest::qWaitForWindowExposed(window)) {
        return 1;
    }
    window->resize(1280, 800);
    findVisible(window->contentItem(), "mainScreen")->setProperty("selectedTab", 1);
    QTest::qWait(300);
    const qint64 before = residentKib();

    QList<double> firstCard;
    for (int s = 0; s < searches; ++s) {
        QQuickItem* field = findVisible(window->contentItem(), "searchField");
        field->setProperty("text", QStringLiteral("requete %1").arg(s));
        QMetaObject::invokeMethod(field, "textEdited");
        field->forceActiveFocus();
        QObject* state = findVisible(window->contentItem(), "searchPage")
                             ->property("pageState")
                             .value<QObject*>();
        // A card of this search drawn: the header names the new query and no search runs.
        bool drawn = false;
        QElapsedTimer clock;
        const auto connection = QObject::connect(window, &QQuickWindow::frameSwapped, [&] {
            if (!drawn && !state->property("isSearching").toBool() &&
                findVisible(window->contentItem(), "videoResultCard") &&
                state->property("lastQuery").toString().endsWith(QString::number(s))) {
                drawn = true;
                firstCard.append(clock.nsecsElapsed() / 1e6);
            }
        });
        clock.start();
        QTest::keyClick(window, Qt::Key_Return);
        // Not QTest::qWaitFor: it sleeps 10 ms between its passes over the events, which the
        // clock would count.
        if (!mirelo::test::eventually([&] { return drawn; })) {
            std::fprintf(stderr, "search %d: no card drawn\n", s);
            return 1;
        }
        QObject::disconnect(connection);
        QQuickItem* list = findVisible(window->contentItem(), "resultList");
        const qreal end = list->property("contentHeight").toReal();
        for (qreal y = 0; y < end; y += 400) {
            list->setProperty("contentY", y);
            QTest::qWait(30);
        }
        QTest::qWait(200);
    }
    QTest::qWait(1000);
    const qint64 after = residentKib();

    std::sort(firstCard.begin(), firstCard.end());
    std::printf("Enter to first card drawn: median %.1f ms, min %.1f ms, max %.1f ms\n",
                firstCard.at(firstCard.size() / 2), firstCard.first(), firstCard.last());
    std::printf("resident memory: %lld KiB on the search tab, %lld KiB after %d results "
                "scrolled through (+%lld KiB)\n",
                before, after, searches * resultsPerSearch, after - before);
    return 0;
}
