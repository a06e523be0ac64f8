#pragma once

#include <QObject>
#include <QString>
#include <optional>

namespace mirelo {

// Where the desktop's screen saver listens. Tests point it at a service of their own.
struct ScreenSaverAddress {
    QString service = QStringLiteral("org.freedesktop.ScreenSaver");
    QString path = QStringLiteral("/org/freedesktop/ScreenSaver");
    QString interface = QStringLiteral("org.freedesktop.ScreenSaver");
};

// Keeps the display awake while a video plays. On Linux it asks the session's screen saver
// (org.freedesktop.ScreenSaver Inhibit / UnInhibit); a desktop without one only loses the
// favour, never the playback. The requests are asynchronous: the UI thread never waits on the
// bus. Destroying the inhibitor lifts its inhibition.
class ScreenAwakeInhibitor : public QObject {
    Q_OBJECT

public:
    explicit ScreenAwakeInhibitor(ScreenSaverAddress address = {}, QObject* parent = nullptr);
    ~ScreenAwakeInhibitor() override;

    // Wanted state; repeated calls with the same value do nothing.
    void setInhibited(bool inhibited);
    bool isInhibited() const { return _wanted; }

signals:
    // The screen saver answered: it holds an inhibition now, or none any more.
    void applied(bool inhibited);

private:
    void _inhibit();
    void _release();

    ScreenSaverAddress _address;
    bool _wanted = false;
    // Whether an Inhibit request is on its way: a release asked meanwhile waits for its cookie.
    bool _inhibitPending = false;
    std::optional<uint> _cookie;
};

} // namespace mirelo
