// mirelo-cli: the application's services from the command line, one sub-command per
// operation. Results go to stdout (one JSON object per line), failures to stderr in French.
#include "cli_command.h"
#include "core/failure.h"
#include "youtube_commands.h"

#include <QCoreApplication>
#include <cstdio>

using namespace mirelo;
using namespace mirelo::cli;

namespace {

QList<CliCommand> allCommands() {
    QList<CliCommand> commands;
    commands += youtubeCommands();
    return commands;
}

void printError(const QString& text) {
    std::fprintf(stderr, "%s\n", text.toUtf8().constData());
}

void printUsage(const QList<CliCommand>& commands) {
    printError(QStringLiteral("Utilisation : mirelo-cli COMMANDE [ARGUMENTS]"));
    for (const CliCommand& command : commands) {
        printError(QStringLiteral("  mirelo-cli ") + command.usage);
    }
}

QCoro::Task<int> runCommand(const CliCommand& command, QStringList arguments) {
    try {
        co_return co_await command.run(std::move(arguments));
    } catch (const UsageError& error) {
        printError(error.message);
        printError(QStringLiteral("Utilisation : mirelo-cli ") + command.usage);
        co_return exitUsage;
    } catch (const Failure& failure) {
        printError(failure.message());
        co_return exitFailure;
    }
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    const QList<CliCommand> commands = allCommands();
    QStringList arguments = application.arguments().mid(1);
    if (arguments.isEmpty()) {
        printUsage(commands);
        return exitUsage;
    }
    const QString name = arguments.takeFirst();
    for (const CliCommand& command : commands) {
        if (command.name == name) {
            return QCoro::waitFor(runCommand(command, arguments));
        }
    }
    printError(QStringLiteral("Commande inconnue : %1").arg(name));
    printUsage(commands);
    return exitUsage;
}
