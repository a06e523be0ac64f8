#include "startup.h"

#include "app_services.h"
#include "components/image_network_factory.h"
#include "core/log.h"
#include "core/process_clock.h"
#include "core/qt_message_log.h"
#include "player/media_engine.h"
#include "single_instance.h"
#include "startup_warm_up.h"

#include <QDir>
#include <QGuiApplication>
#include <QLocale>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QTimer>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace mirelo {
namespace {

// Start-up frees much of what it allocated (compiled types, font lists, the warm-up's throwaway
// OpenGL context), but the C library keeps the freed pages. They go back to the system once the
// screens built after the first frame are done.
void trimHeapOnceSettled(QObject* window) {
#ifdef __GLIBC__
    QTimer::singleShot(std::chrono::seconds(2), window, [] { malloc_trim(0); });
#else
    Q_UNUSED(window);
#endif
}

} // namespace

void prepareProcess() {
    QCoreApplication::setApplicationName(QStringLiteral("Mirelo"));
    sendQtMessagesToLog();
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
    AppServices::instance().initialize();
}

QQuickWindow* showRootApplication(QQmlApplicationEngine& engine, StartupWarmUp* warmUp) {
    static ImageNetworkFactory imageNetwork;
    engine.setNetworkAccessManagerFactory(&imageNetwork);
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    const QUrl root(QStringLiteral("qrc:/qt/qml/Mirelo/Main.qml"));
    // Compiling the screens' types, the longest step, overlaps the warm-up; the window is made
    // afterwards from the compiled types this component holds.
    const QQmlComponent compiled(&engine, root);
    if (warmUp) {
        warmUp->waitForGraphics();
    }
    engine.load(root);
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
    mirelo::startProcessClock();

    mirelo::prepareProcess();
    QGuiApplication application(argc, argv);
    mirelo::SingleInstance instance;
    if (const auto claim = instance.claim(QCoreApplication::arguments().mid(1));
        claim != mirelo::SingleInstance::Claim::run) {
        return claim == mirelo::SingleInstance::Claim::handedOver ? 0 : 1;
    }
    mirelo::StartupWarmUp warmUp;
    mirelo::initializeServices();

    QQmlApplicationEngine engine;
    QQuickWindow* window = mirelo::showRootApplication(engine, &warmUp);
    if (!window) {
        mirelo::Log::line(QStringLiteral("[STARTUP] the main window could not be created"));
        return 1;
    }
    // Told by the render thread as it swaps, not when the GUI thread next gets to it.
    QObject::connect(
        window, &QQuickWindow::frameSwapped, window,
        [] {
            mirelo::Log::line(QStringLiteral("[STARTUP] first frame after %1 ms")
                                  .arg(mirelo::sinceProcessStart().count()));
        },
        static_cast<Qt::ConnectionType>(Qt::DirectConnection | Qt::SingleShotConnection));
    // The media libraries load in the background once the first frame is out, so that the first
    // video opened does not wait for them.
    QObject::connect(
        window, &QQuickWindow::frameSwapped, window, [&warmUp] { warmUp.loadMediaLibraries(); },
        static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::SingleShotConnection));
    instance.raiseOnArguments(window);
    mirelo::trimHeapOnceSettled(window);
    return application.exec();
}
