// Opens a preference store the way Mirelo does and tells what it found, one fact per line, for
// tests that put the database on a disk they control (full, read-only):
//   seed PATH         writes a small library and closes the store
//   seed-killed PATH  writes it and ends without closing, leaving its write-ahead log behind
//   open PATH [KEY VALUE]
//                     prints "problem: ...", then "entry: KEY=VALUE" for each text, then tries
//                     to write KEY and prints "write: ok" or "write: failed: MESSAGE"
#include "core/failure.h"
#include "core/preference_store.h"

#include <QCoreApplication>
#include <cstdio>
#include <cstring>
#include <unistd.h>

using namespace mirelo;

namespace {

void print(const QString& line) {
    std::puts(line.toUtf8().constData());
}

void seed(PreferenceStore& store) {
    store.setText(QStringLiteral("mirelo.history.v1"),
                  QStringLiteral(R"([{"id":"v1","title":"T","author":"A","thumbnailUrl":""}])"));
    store.setText(QStringLiteral("mirelo.watch_counts.v1"), QStringLiteral(R"({"v1":1})"));
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    if (argc < 3) {
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[2]);
    if (std::strcmp(argv[1], "seed-killed") == 0) {
        auto* store = new PreferenceStore(path);
        seed(*store);
        std::fflush(stdout);
        _exit(0);
    }
    PreferenceStore store(path);
    if (std::strcmp(argv[1], "seed") == 0) {
        seed(store);
        return 0;
    }
    print(QStringLiteral("problem: ") + store.problem());
    for (const auto& [key, value] : store.entries()) {
        if (const QString* text = std::get_if<QString>(&value)) {
            print(QStringLiteral("entry: %1=%2").arg(key, *text));
        }
    }
    if (argc == 5) {
        try {
            store.setText(QString::fromLocal8Bit(argv[3]), QString::fromLocal8Bit(argv[4]));
            print(QStringLiteral("write: ok"));
        } catch (const Failure& failure) {
            print(QStringLiteral("write: failed: ") + failure.message());
        }
    }
    return 0;
}
