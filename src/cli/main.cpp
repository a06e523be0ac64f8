// mirelo-cli: the application's services without the window, one command per run.
#include "account_commands.h"
#include "channel_commands.h"
#include "cli_command.h"
#include "hd_commands.h"
#include "memory_commands.h"
#include "radar_commands.h"
#include "youtube_commands.h"
#include "ytdlp_commands.h"

#include <QCoreApplication>
#include <algorithm>
#include <iostream>

namespace mirelo::cli {

namespace {

QList<CliCommand> allCommands() {
    return youtubeCommands() + ytDlpCommands() + hdCommands() + memoryCommands() + radarCommands() +
           accountCommands() + channelCommands();
}

int usage(const QList<CliCommand>& commands) {
    std::cerr << "Utilisation : mirelo-cli COMMANDE ARGUMENTS\nCommandes :\n";
    for (const CliCommand& command : commands) {
        std::cerr << "  " << command.name.toStdString() << ' '
                  << command.argumentsUsage.toStdString() << '\n';
    }
    return exitUsage;
}

// QCoro::waitFor never returns from a task that throws; a failure ends the run here instead.
QCoro::Task<int> guarded(const CliCommand& command, QStringList arguments) {
    try {
        co_return co_await command.run(std::move(arguments));
    } catch (const std::exception& failure) {
        std::cerr << failure.what() << '\n';
        co_return exitNothingFound;
    }
}

} // namespace
} // namespace mirelo::cli

int main(int argc, char* argv[]) {
    using namespace mirelo::cli;
    // A run matches a few dozen short texts against each pattern: compiling the patterns to
    // machine code first costs more than it saves (about 0.8 million instructions a search).
    if (!qEnvironmentVariableIsSet("QT_ENABLE_REGEXP_JIT")) {
        qputenv("QT_ENABLE_REGEXP_JIT", "0");
    }
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Mirelo"));
    QStringList arguments = QCoreApplication::arguments().mid(1);
    const QList<CliCommand> commands = allCommands();
    if (arguments.isEmpty()) {
        return usage(commands);
    }
    const QString name = arguments.takeFirst();
    for (const CliCommand& command : commands) {
        if (command.name != name) {
            continue;
        }
        if (command.argumentCount == CliCommand::wordsAsOneText && !arguments.isEmpty()) {
            return QCoro::waitFor(guarded(command, {arguments.join(QLatin1Char(' '))}));
        }
        if (command.argumentCount == CliCommand::optionsOnly ||
            (command.argumentCount == CliCommand::argumentsAndOptions && !arguments.isEmpty())) {
            return QCoro::waitFor(guarded(command, arguments));
        }
        if (command.argumentCount == arguments.size()) {
            return QCoro::waitFor(guarded(command, arguments));
        }
    }
    if (std::none_of(commands.begin(), commands.end(),
                     [&](const CliCommand& command) { return command.name == name; })) {
        std::cerr << "Commande inconnue : " << name.toStdString() << '\n';
    }
    return usage(commands);
}
