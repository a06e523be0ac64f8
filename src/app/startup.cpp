#include "startup.h"

#include "app_services.h"
#include "components/image_network_factory.h"
#include "core/failure.h"
#include "core/log.h"
#include "core/process_clock.h"
#include "core/qt_message_log.h"
#include "player/media_engine.h"
#include "single_instance.h"
#include "start_options.h"
#include "startup_play.h"
#include "startup_warm_up.h"

#include <QDir>
#include <QGuiApplication>
#include <QIcon>
#include <QLocale>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QTimer>
#include <iostream>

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

// The application icon in every size the windows may want.
QIcon applicationIcon() {
    QIcon icon;
    for (const int size : {16, 32, 48, 64, 256}) {
        icon.addFile(QStringLiteral(":/icons/hicolor/%1x%1/mirelo.png").arg(size),
                     QSize(size, size));
    }
    return icon;
}

constexpr int exitWindowNotMade = 1;
constexpr int exitWrongCommandLine = 2;

// The hosts of the process's services, before the first one is made.
void applyStartOptions(const StartOptions& options) {
    Endpoints::useForThisProcess(options.endpoints);
    if (const QStringList changed = options.endpoints.changedHosts(); !changed.isEmpty()) {
        Log::line(QStringLiteral("[STARTUP] hosts from --endpoints: ") +
                      changed.join(QStringLiteral(", ")),
                  Log::Severity::warning);
    }
    if (!options.ignored.isEmpty()) {
        Log::line(QStringLiteral("[STARTUP] arguments ignored: ") +
                  options.ignored.join(QLatin1Char(' ')));
    }
}

// A later start's `--play VIDEO_ID` opens its video in this window.
void playOnArguments(SingleInstance& instance, QQuickWindow* window) {
    QObject::connect(&instance, &SingleInstance::argumentsReceived, window,
                     [window](const QStringList& arguments) {
                         const qsizetype play = arguments.indexOf(QLatin1String("--play"));
                         if (play >= 0 && play + 1 < arguments.size()) {
                             (new StartupPlay(arguments.at(play + 1),
                                              *AppServices::instance().library(), window))
                                 ->openIn(window);
                         }
                     });
}

} // namespace

void prepareProcess() {
    QCoreApplication::setApplicationName(QStringLiteral("Mirelo"));
    // The application id the desktop knows the window by (mirelo.desktop; the Wayland app id).
    QGuiApplication::setDesktopFileName(QStringLiteral("mirelo"));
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

QQuickWindow* showRootApplication(QQmlApplicationEngine& engine, StartupWarmUp* warmUp,
                                  const std::function<void(QQuickWindow& window)>& beforeShow) {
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
    if (!window) {
        return nullptr;
    }
    if (beforeShow) {
        beforeShow(*window);
    }
    window->show();
    return window;
}

} // namespace mirelo

int mirelo_main(int argc, char* argv[], const MireloWindowHooks* hooks) {
    mirelo::startProcessClock();

    mirelo::prepareProcess();
    QGuiApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    mirelo::StartOptions options;
    try {
        options = mirelo::StartOptions::fromArguments(arguments);
    } catch (const mirelo::Failure& failure) {
        std::cerr << failure.what() << '\n';
        return mirelo::exitWrongCommandLine;
    }
    QGuiApplication::setWindowIcon(mirelo::applicationIcon());
    mirelo::SingleInstance instance;
    if (const auto claim = instance.claim(arguments); claim != mirelo::SingleInstance::Claim::run) {
        return claim == mirelo::SingleInstance::Claim::handedOver ? 0 : 1;
    }
    mirelo::applyStartOptions(options);
    mirelo::StartupWarmUp warmUp;
    mirelo::initializeServices();
    // Its record and its address are looked for, and the media libraries loaded, while the
    // window is made.
    const QPointer<mirelo::StartupPlay> play =
        options.videoToPlay
            ? new mirelo::StartupPlay(*options.videoToPlay,
                                      *mirelo::AppServices::instance().library(), &application)
            : nullptr;

    QQmlApplicationEngine engine;
    QQuickWindow* window =
        mirelo::showRootApplication(engine, &warmUp, [hooks, play](QQuickWindow& made) {
            if (hooks && hooks->created) {
                hooks->created(made.winId());
            }
            // The page is the first thing drawn when its video is known by now.
            if (play) {
                play->openIn(&made);
            }
        });
    if (!window) {
        mirelo::Log::line(QStringLiteral("[STARTUP] the main window could not be created"));
        return mirelo::exitWindowNotMade;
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
    mirelo::playOnArguments(instance, window);
    mirelo::trimHeapOnceSettled(window);
    return application.exec();
}
