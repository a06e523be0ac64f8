// Writes to a preference store in an endless loop until it is killed; used to prove that a
// crash in the middle of a write leaves the database readable and consistent.
#include "core/preference_store.h"

#include <cstdio>

using namespace mirelo;

QString payloadFor(qint64 counter) {
    return QStringLiteral("payload-%1-").arg(counter).repeated(200);
}

int main(int argc, char* argv[]) {
    if (argc != 2) {
        return 2;
    }
    PreferenceStore store(QString::fromLocal8Bit(argv[1]));
    for (qint64 counter = 1;; ++counter) {
        store.runInTransaction([&] {
            store.setInt(QStringLiteral("counter"), counter);
            store.setText(QStringLiteral("payload"), payloadFor(counter));
            store.setTextList(QStringLiteral("list"),
                              {QString::number(counter), payloadFor(counter)});
        });
        store.setText(QStringLiteral("single"), payloadFor(counter));
        if (counter == 50) {
            std::puts("writing");
            std::fflush(stdout);
        }
    }
}
