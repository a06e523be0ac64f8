#pragma once

#include <QString>
#include <QStringList>

namespace mirelo {

// Where yt-dlp and deno are found: the tool folder inside the packaged data beside the
// executable, else the one under the working directory, else (outside Windows) the one in the
// user's data folder or a copy on the PATH.
class ToolLocator {
public:
    struct Pair {
        QString ytDlp;
        QString deno;
    };

    ToolLocator(QString packagedFolder, QString workingFolder, QStringList searchPath = {});

    // The folders of this process: `data/assets/windows_hd` beside the executable and
    // `assets/windows_hd` under the working directory, plus, outside Windows,
    // `assets/windows_hd` in the data folder and the PATH.
    static ToolLocator forThisProcess();

    // The first existing yt-dlp; when none exists, the path under the working directory, so
    // that the caller's own existence test names it.
    QString ytDlp() const;
    // The first tool folder that holds both programs, else both found on the PATH, else the
    // pair under the working directory.
    Pair ytDlpAndDeno() const;

    static QString ytDlpFileName();
    static QString denoFileName();
    static QString preparationScript();
    // "yt-dlp.exe absent. Lance PREPARER_HD_WINDOWS.ps1." with this platform's names.
    static QString absentMessage(const QString& fileName);
    // "yt-dlp.exe introuvable : {path}" with this platform's names.
    static QString notFoundMessage(const QString& fileName, const QString& path);

private:
    QString onSearchPath(const QString& fileName) const;

    QString _packagedFolder;
    QString _workingFolder;
    QStringList _searchPath;
};

} // namespace mirelo
