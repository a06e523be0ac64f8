// Serves files over HTTP on 127.0.0.1 for benchmarks and manual runs:
//   fake_web_server [--port N] PATH=FILE...
// Each PATH answers 200 with the content of FILE. The base address is printed on stdout.
#include "fakes/fake_web_server.h"

#include <QCoreApplication>
#include <QFile>
#include <cstdio>

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    QStringList arguments = application.arguments().mid(1);
    quint16 port = 0;
    if (arguments.size() >= 2 && arguments.first() == QLatin1String("--port")) {
        port = static_cast<quint16>(arguments.at(1).toUInt());
        arguments = arguments.mid(2);
    }
    mirelo::test::FakeWebServer server(port);
    for (const QString& route : arguments) {
        const int equals = route.indexOf(QLatin1Char('='));
        QFile file(route.mid(equals + 1));
        if (equals <= 0 || !file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "route illisible : %s\n", qPrintable(route));
            return 2;
        }
        server.on(route.left(equals), mirelo::test::FakeAnswer::json(file.readAll()));
    }
    std::printf("%s\n", qPrintable(server.baseUrl().toString()));
    std::fflush(stdout);
    return application.exec();
}
