#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <QtQml/qqmlregistration.h>
#include <chrono>
#include <functional>

namespace mirelo {

// The one short confirmation shown at the bottom of the window. Showing a message always hides
// the current one first, its timer and its action included, so a late timeout never closes the
// message that replaced it.
class SnackMessageService : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("reached through AppServices")
    Q_PROPERTY(QString text READ text NOTIFY messageChanged)
    Q_PROPERTY(QString actionLabel READ actionLabel NOTIFY messageChanged)
    Q_PROPERTY(bool visible READ visible NOTIFY messageChanged)
    // Counts the messages shown: the bar starts its entrance again even for a repeated text.
    Q_PROPERTY(int serial READ serial NOTIFY messageChanged)

public:
    static constexpr std::chrono::milliseconds standardDuration{4000};

    static SnackMessageService& instance();
    explicit SnackMessageService(QObject* parent);

    // The text and action label stay those of the last message once it is hidden, so that the
    // bar fades out with its own words.
    QString text() const { return _text; }
    QString actionLabel() const { return _actionLabel; }
    bool visible() const { return _visible; }
    int serial() const { return _serial; }

    void show(const QString& text, std::chrono::milliseconds duration = standardDuration);
    // `action` runs at most once, when the user presses the action; the message closes first.
    void showWithAction(const QString& text, const QString& actionLabel,
                        std::function<void()> action, std::chrono::milliseconds duration);

    Q_INVOKABLE void hideCurrent();
    Q_INVOKABLE void triggerAction();

signals:
    void messageChanged();
    void shown(const QString& text, std::chrono::milliseconds duration);

private:
    void _present(const QString& text, const QString& actionLabel, std::function<void()> action,
                  std::chrono::milliseconds duration);

    QString _text;
    QString _actionLabel;
    std::function<void()> _action;
    bool _visible = false;
    int _serial = 0;
    QTimer _expiry;
};

} // namespace mirelo
