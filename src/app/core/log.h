#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace mirelo {

// The one diagnostic facility: tagged lines to the error output and to a size-capped file,
// each written after its severity. Before a line goes anywhere, registered secrets are
// replaced, addresses lose their query and a line break becomes "\n". Lines may come from any
// thread.
class Log {
public:
    enum class Severity { debug, info, warning, critical, fatal };

    static void line(const QString& text, Severity severity = Severity::info);

    // Appends to `path`; when the file grows past `maxBytes` it is moved to `path + ".1"`.
    static void openFile(const QString& path, qint64 maxBytes = defaultMaxBytes);
    static void closeFile();

    // Also replaced in its percent-encoded and JSON-escaped forms.
    static void registerSecret(const QString& secret);
    static void forgetSecret(const QString& secret);

    static constexpr qint64 defaultMaxBytes = 2 * 1024 * 1024;

    // Collects the text of every line written while it lives (tests, diagnostics panels).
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
