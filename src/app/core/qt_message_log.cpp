#include "core/qt_message_log.h"

#include "core/log.h"

#include <QByteArrayView>
#include <QtGlobal>

namespace mirelo {
namespace {

Log::Severity severityOf(QtMsgType type) {
    switch (type) {
    case QtDebugMsg:
        return Log::Severity::debug;
    case QtInfoMsg:
        return Log::Severity::info;
    case QtWarningMsg:
        return Log::Severity::warning;
    case QtCriticalMsg:
        return Log::Severity::critical;
    case QtFatalMsg:
        return Log::Severity::fatal;
    }
    return Log::Severity::info;
}

void toLog(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    const QByteArrayView category(context.category ? context.category : "default");
    // The engine's own errors come without a category, but name the document they are about.
    const QByteArrayView file(context.file ? context.file : "");
    const bool fromQml = category == "qml" || category == "js" || category.startsWith("qt.qml") ||
                         file.endsWith(".qml") || file.endsWith(".js") || file.endsWith(".mjs");
    QString text = fromQml ? QStringLiteral("[QML] ") : QStringLiteral("[QT] ");
    if (category != "default" && category != "qml" && category != "js") {
        text += QString::fromLatin1(category) + QStringLiteral(": ");
    }
    Log::line(text + message, severityOf(type));
}

} // namespace

void sendQtMessagesToLog() {
    qInstallMessageHandler(toLog);
}

} // namespace mirelo
