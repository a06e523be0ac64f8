#pragma once

#include <QByteArray>
#include <QString>
#include <exception>

namespace mirelo {

// What went wrong, as far as a caller deciding between retry, fallback and giving up cares.
// `unavailable`: the thing asked for does not exist or is refused for good (removed, private,
// blocked); asking again does not help.
enum class FailureKind { requestLimit, transient, fatal, network, timeout, other, unavailable };

// The one exception type of the application: a French message meant for the user and a kind.
class Failure : public std::exception {
public:
    Failure(FailureKind kind, QString message);

    FailureKind kind() const noexcept { return _kind; }
    const QString& message() const noexcept { return _message; }
    const char* what() const noexcept override { return _utf8.constData(); }

private:
    FailureKind _kind;
    QString _message;
    QByteArray _utf8;
};

QString failureKindName(FailureKind kind);

// The message of a Failure, the text of any other exception.
QString describeError(const std::exception& error);

} // namespace mirelo
