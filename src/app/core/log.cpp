#include "core/log.h"

#include <QDebug>
#include <QFile>
#include <QList>
#include <QMutex>
#include <QSet>

namespace mirelo {
namespace {

struct LogState {
    QMutex mutex;
    QFile file;
    qint64 maxBytes = Log::defaultMaxBytes;
    QSet<QString> secrets;
    QList<QStringList*> captures;
};

LogState& state() {
    static LogState instance;
    return instance;
}

QString withoutSecrets(QString text) {
    for (const QString& secret : std::as_const(state().secrets)) {
        text.replace(secret, QStringLiteral("[secret]"));
    }
    return text;
}

void rotateIfFull(LogState& s) {
    if (s.file.size() < s.maxBytes) {
        return;
    }
    const QString path = s.file.fileName();
    s.file.close();
    QFile::remove(path + QStringLiteral(".1"));
    QFile::rename(path, path + QStringLiteral(".1"));
    s.file.setFileName(path);
    s.file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text);
}

} // namespace

void Log::line(const QString& text) {
    LogState& s = state();
    const QMutexLocker lock(&s.mutex);
    const QString clean = withoutSecrets(text);
    qDebug().noquote() << clean;
    for (QStringList* capture : std::as_const(s.captures)) {
        capture->append(clean);
    }
    if (s.file.isOpen()) {
        s.file.write(clean.toUtf8());
        s.file.write("\n");
        s.file.flush();
        rotateIfFull(s);
    }
}

void Log::openFile(const QString& path, qint64 maxBytes) {
    LogState& s = state();
    const QMutexLocker lock(&s.mutex);
    s.file.close();
    s.maxBytes = maxBytes;
    s.file.setFileName(path);
    if (s.file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text)) {
        rotateIfFull(s);
    }
}

void Log::closeFile() {
    const QMutexLocker lock(&state().mutex);
    state().file.close();
}

void Log::registerSecret(const QString& secret) {
    if (!secret.isEmpty()) {
        const QMutexLocker lock(&state().mutex);
        state().secrets.insert(secret);
    }
}

void Log::forgetSecret(const QString& secret) {
    const QMutexLocker lock(&state().mutex);
    state().secrets.remove(secret);
}

Log::Capture::Capture() {
    const QMutexLocker lock(&state().mutex);
    state().captures.append(&_lines);
}

Log::Capture::~Capture() {
    const QMutexLocker lock(&state().mutex);
    state().captures.removeOne(&_lines);
}

bool Log::Capture::contains(const QString& fragment) const {
    for (const QString& line : _lines) {
        if (line.contains(fragment)) {
            return true;
        }
    }
    return false;
}

} // namespace mirelo
