#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace mirelo {

// The one diagnostic facility: tagged lines to the debug output and to a size-capped file.
// Registered secrets are replaced before a line goes anywhere. Lines may come from any thread.
class Log {
public:
    static void line(const QString& text);

    // Appends to `path`; when the file grows past `maxBytes` it is moved to `path + ".1"`.
    static void openFile(const QString& path, qint64 maxBytes = defaultMaxBytes);
    static void closeFile();

    static void registerSecret(const QString& secret);
    static void forgetSecret(const QString& secret);

    static constexpr qint64 defaultMaxBytes = 2 * 1024 * 1024;

    // Collects every line written while it lives (tests, diagnostics panels).
    class Capture {
    public:
        Capture();
        ~Capture();
        Capture(const Capture&) = delete;
        Capture& operator=(const Capture&) = delete;

        const QStringList& lines() const { return _lines; }
        bool contains(const QString& fragment) const;

    private:
        QStringList _lines;
    };
};

} // namespace mirelo
