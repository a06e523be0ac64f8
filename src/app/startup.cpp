#include "startup.h"

#include "components/image_network_factory.h"
#include "core/log.h"
#include "player/media_engine.h"
#include "services/app_settings_service.h"
#include "services/library_service.h"
#include "services/media_cache_settings_service.h"

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLocale>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QStandardPaths>

namespace mirelo {

void prepareProcess() {
    QCoreApplication::setApplicationName(QStringLiteral("Mirelo"));
    // Every text is a French literal; numbers and dates are formatted by our own helpers, and the
    // one supported locale keeps anything else the toolkit formats predictable.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const QString dataFolder =
        QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    QDir().mkpath(dataFolder);
    Log::openFile(dataFolder + QStringLiteral("/mirelo.log"));
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QQuickStyle::setStyle(QStringLiteral("Material"));
}

void initializeServices() {
    MediaEngine::initialize();
    LibraryService::instance().initialize();
    AppSettingsService::instance().initialize();
    // Loading reads only the store's memory copy: the task has ended when the call returns.
    MediaCacheSettingsService::instance().ensureInitialized();
}

QQuickWindow* showRootApplication(QQmlApplicationEngine& engine) {
    static ImageNetworkFactory imageNetwork;
    engine.setNetworkAccessManagerFactory(&imageNetwork);
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Mirelo/Main.qml")));
    if (engine.rootObjects().isEmpty()) {
        return nullptr;
    }
    auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().constFirst());
    if (window) {
        window->show();
    }
    return window;
}

} // namespace mirelo

int mirelo_main(int argc, char* argv[]) {
    QElapsedTimer sinceStart;
    sinceStart.start();

    mirelo::prepareProcess();
    QGuiApplication application(argc, argv);
    mirelo::initializeServices();

    QQmlApplicationEngine engine;
    QQuickWindow* window = mirelo::showRootApplication(engine);
    if (!window) {
        mirelo::Log::line(QStringLiteral("[STARTUP] the main window could not be created"));
        return 1;
    }
    QObject::connect(
        window, &QQuickWindow::frameSwapped, window,
        [sinceStart] {
            mirelo::Log::line(
                QStringLiteral("[STARTUP] first frame after %1 ms").arg(sinceStart.elapsed()));
        },
        Qt::SingleShotConnection);
    return application.exec();
}
