#include "core/log.h"

#include "core/log_filter.h"

#include <QFile>
#include <QHash>
#include <QList>
#include <QMutex>
#include <cstdio>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace mirelo {
namespace {

struct LogState {
    QMutex mutex;
    QFile file;
    qint64 maxBytes = Log::defaultMaxBytes;
    QHash<QString, QStringList> secrets; // each secret and its forms
    QList<QStringList*> captures;
};

LogState& state() {
    static LogState instance;
    return instance;
}

// Set while this thread writes a line: a message the writing itself raises (through the Qt
// message handler) goes straight to the error output instead of waiting for the lock it holds.
thread_local bool writingLine = false;

QString withoutSecrets(QString text) {
    for (const QStringList& forms : std::as_const(state().secrets)) {
        for (const QString& form : forms) {
            text.replace(form, QStringLiteral("[secret]"));
        }
    }
    return text;
}

QByteArray severityLabel(Log::Severity severity) {
    switch (severity) {
    case Log::Severity::debug:
        return "DEBUG ";
    case Log::Severity::info:
        return "INFO  ";
    case Log::Severity::warning:
        return "WARN  ";
    case Log::Severity::critical:
        return "ERROR ";
    case Log::Severity::fatal:
        return "FATAL ";
    }
    return "INFO  ";
}

void writeToErrorOutput(const QByteArray& line) {
    std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
    std::fflush(stderr);
#ifdef Q_OS_WIN
    OutputDebugStringA(line.constData());
#endif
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

void Log::line(const QString& text, Severity severity) {
    if (writingLine) {
        writeToErrorOutput(severityLabel(severity) + logfilter::onOneLine(text).toUtf8() + '\n');
        return;
    }
    writingLine = true;
    LogState& s = state();
    {
        const QMutexLocker lock(&s.mutex);
        const QString clean =
            logfilter::onOneLine(logfilter::withoutAddressDetails(withoutSecrets(text)));
        const QByteArray written = severityLabel(severity) + clean.toUtf8() + '\n';
        writeToErrorOutput(written);
        for (QStringList* capture : std::as_const(s.captures)) {
            capture->append(clean);
        }
        if (s.file.isOpen()) {
            s.file.write(written);
            s.file.flush();
            rotateIfFull(s);
        }
    }
    writingLine = false;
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
        const QStringList forms = logfilter::secretForms(secret);
        const QMutexLocker lock(&state().mutex);
        state().secrets.insert(secret, forms);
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
