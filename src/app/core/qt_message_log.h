#pragma once

namespace mirelo {

// Sends every Qt message (qDebug, qWarning, qCritical, QML errors and console output) through
// Log, tagged "[QT]" or "[QML]" and written with its severity, so that the secret filter and
// mirelo.log see them like any other line.
void sendQtMessagesToLog();

} // namespace mirelo
