#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQuickWindow>
#include <cstdio>

int main(int argc, char* argv[]) {
    QElapsedTimer sinceStart;
    sinceStart.start();
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication application(argc, argv);
    QQuickWindow window;
    window.setColor(QColor(0x0F, 0x0F, 0x0F));
    window.resize(1280, 720);
    QObject::connect(
        &window, &QQuickWindow::frameSwapped, &window,
        [&] {
            std::fprintf(stderr, "[STARTUP] first frame after %lld ms\n",
                         static_cast<long long>(sinceStart.elapsed()));
        },
        static_cast<Qt::ConnectionType>(Qt::DirectConnection | Qt::SingleShotConnection));
    window.show();
    return application.exec();
}
