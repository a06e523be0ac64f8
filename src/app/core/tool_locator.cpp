#include "core/tool_locator.h"

#include "core/running_instance.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace mirelo {
namespace {

const QString toolSubfolder = QStringLiteral("assets/windows_hd");

QString joined(const QString& folder, const QString& fileName) {
    return QDir::toNativeSeparators(QDir(folder).filePath(fileName));
}

bool exists(const QString& path) {
    return QFileInfo(path).isFile();
}

} // namespace

ToolLocator::ToolLocator(QString packagedFolder, QString workingFolder, QStringList searchPath)
    : _packagedFolder(std::move(packagedFolder)), _workingFolder(std::move(workingFolder)),
      _searchPath(std::move(searchPath)) {}

ToolLocator ToolLocator::forThisProcess() {
    const QString packaged = QDir(QCoreApplication::applicationDirPath())
                                 .filePath(QStringLiteral("data/") + toolSubfolder);
    const QString working = QDir::current().filePath(toolSubfolder);
#ifdef Q_OS_WIN
    return ToolLocator(packaged, working);
#else
    // An installed Mirelo has no tool folder beside it: the user's own, in the data folder,
    // comes before the PATH.
    QStringList searchPath{QDir(applicationDataFolder()).filePath(toolSubfolder)};
    searchPath += qEnvironmentVariable("PATH").split(QLatin1Char(':'), Qt::SkipEmptyParts);
    return ToolLocator(packaged, working, searchPath);
#endif
}

QString ToolLocator::ytDlp() const {
    for (const QString& folder : {_packagedFolder, _workingFolder}) {
        const QString candidate = joined(folder, ytDlpFileName());
        if (exists(candidate)) {
            return candidate;
        }
    }
    const QString onPath = onSearchPath(ytDlpFileName());
    return onPath.isEmpty() ? joined(_workingFolder, ytDlpFileName()) : onPath;
}

ToolLocator::Pair ToolLocator::ytDlpAndDeno() const {
    for (const QString& folder : {_packagedFolder, _workingFolder}) {
        const Pair candidate{joined(folder, ytDlpFileName()), joined(folder, denoFileName())};
        if (exists(candidate.ytDlp) && exists(candidate.deno)) {
            return candidate;
        }
    }
    const Pair onPath{onSearchPath(ytDlpFileName()), onSearchPath(denoFileName())};
    if (!onPath.ytDlp.isEmpty() && !onPath.deno.isEmpty()) {
        return onPath;
    }
    return {joined(_workingFolder, ytDlpFileName()), joined(_workingFolder, denoFileName())};
}

QString ToolLocator::onSearchPath(const QString& fileName) const {
    if (_searchPath.isEmpty()) {
        return {};
    }
    return QDir::toNativeSeparators(QStandardPaths::findExecutable(fileName, _searchPath));
}

QString ToolLocator::ytDlpFileName() {
#ifdef Q_OS_WIN
    return QStringLiteral("yt-dlp.exe");
#else
    return QStringLiteral("yt-dlp");
#endif
}

QString ToolLocator::denoFileName() {
#ifdef Q_OS_WIN
    return QStringLiteral("deno.exe");
#else
    return QStringLiteral("deno");
#endif
}

QString ToolLocator::preparationScript() {
#ifdef Q_OS_WIN
    return QStringLiteral("PREPARER_HD_WINDOWS.ps1");
#else
    return QStringLiteral("scripts/prepare-hd-tools.sh");
#endif
}

QString ToolLocator::absentMessage(const QString& fileName) {
    return QStringLiteral("%1 absent. Lance %2.").arg(fileName, preparationScript());
}

QString ToolLocator::notFoundMessage(const QString& fileName, const QString& path) {
    return QStringLiteral("%1 introuvable : %2").arg(fileName, path);
}

} // namespace mirelo
