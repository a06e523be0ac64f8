#include "account_commands.h"

#include "cli_arguments.h"
#include "core/failure.h"
#include "core/preference_store.h"
#include "services/google/credential_store.h"
#include "services/google/google_auth_service.h"
#include "services/google/google_oauth_config_service.h"
#include "services/google/youtube_account_service.h"

#include <QProcess>
#include <iostream>
#include <memory>

namespace mirelo::cli {
namespace {

// The client secret that goes with --client-id; never taken from the command line, where other
// users of the machine could read it.
constexpr char clientSecretVariable[] = "MIRELO_GOOGLE_CLIENT_SECRET";

bool openInBrowser(const QUrl& url) {
    std::cerr << "Connexion à Google dans ton navigateur…" << std::endl;
#ifdef Q_OS_WIN
    return QProcess::startDetached(
        QStringLiteral("rundll32"),
        {QStringLiteral("url.dll,FileProtocolHandler"), url.toString(QUrl::FullyEncoded)});
#else
    return QProcess::startDetached(QStringLiteral("xdg-open"), {url.toString(QUrl::FullyEncoded)});
#endif
}

// For a machine without a browser: the user opens the address wherever they like, as long as
// that browser can reach this machine's 127.0.0.1.
bool printAddress(const QUrl& url) {
    std::cerr << "Ouvre cette adresse dans un navigateur pour te connecter à Google :\n"
              << url.toString(QUrl::FullyEncoded).toStdString() << std::endl;
    return true;
}

struct AccountArguments {
    QString action;
    Endpoints endpoints;
    QString channelId;
    bool noBrowser = false;
    std::optional<QString> clientId;
};

AccountArguments readAccountArguments(QStringList arguments) {
    AccountArguments read;
    read.action = arguments.takeFirst();
    read.noBrowser = takeFlag(arguments, QStringLiteral("--no-browser"));
    read.clientId = takeOption(arguments, QStringLiteral("--client-id"));
    if (read.clientId && read.clientId->trimmed().isEmpty()) {
        throw UsageError{QStringLiteral("--client-id attend un identifiant de client OAuth.")};
    }
    if (read.action == QLatin1String("subscriptions")) {
        if (const auto file = takeOption(arguments, QStringLiteral("--endpoints"))) {
            read.endpoints = Endpoints::fromJsonFile(*file);
        }
        if (!arguments.isEmpty()) {
            throw UsageError{QStringLiteral("Argument inattendu : %1").arg(arguments.first())};
        }
    } else if (read.action == QLatin1String("uploads") || read.action == QLatin1String("channel")) {
        const CommonArguments common =
            readCommon(arguments, QStringLiteral("l’identifiant de la chaîne"));
        read.endpoints = common.endpoints;
        read.channelId = common.subject;
    } else {
        throw UsageError{QStringLiteral("Action inconnue : %1").arg(read.action)};
    }
    return read;
}

QCoro::Task<int> account(QStringList arguments) {
    const AccountArguments read = readAccountArguments(std::move(arguments));

    // The configured client, or the one named on the command line (nothing stored is read then).
    std::unique_ptr<PreferenceStore> memoryOnly;
    std::unique_ptr<CredentialStore> unused;
    std::unique_ptr<GoogleOauthConfigService> named;
    if (read.clientId) {
        memoryOnly = std::make_unique<PreferenceStore>(QStringLiteral(":memory:"));
        unused = std::make_unique<CredentialStore>(QStringLiteral("Mirelo"));
        named = std::make_unique<GoogleOauthConfigService>(
            *memoryOnly, *unused,
            GoogleOauthBuildDefaults{*read.clientId, qEnvironmentVariable(clientSecretVariable)});
    }
    GoogleOauthConfigService& config = named ? *named : GoogleOauthConfigService::instance();
    GoogleAuthOptions options;
    options.endpoints = read.endpoints;
    options.openBrowser = read.noBrowser ? printAddress : openInBrowser;
    GoogleAuthService auth(config, options);
    if (!named) {
        co_await auth.initialize();
    }
    co_await auth.signIn();
    const QString token = co_await auth.getAccessToken();

    YoutubeAccountService youtube(read.endpoints);
    int printed = 0;
    if (read.action == QLatin1String("subscriptions")) {
        const QList<SubscriptionChannel> channels = co_await youtube.fetchSubscriptions(token);
        for (const SubscriptionChannel& channel : channels) {
            OrderedJson json;
            json["channelId"] = stdString(channel.channelId);
            json["title"] = stdString(channel.title);
            json["thumbnailUrl"] = stdString(channel.thumbnailUrl);
            json["description"] = stdString(channel.description);
            printJsonLine(json.dump());
            ++printed;
        }
    } else if (read.action == QLatin1String("uploads")) {
        QCORO_FOREACH(const QList<VideoItem>& batch,
                      youtube.streamAllVideosForChannel(token, read.channelId)) {
            for (const VideoItem& video : batch) {
                printJsonLine(video.toJson().dump());
                ++printed;
            }
            std::cout.flush();
        }
    } else if (const auto details = co_await youtube.fetchChannelDetails(token, read.channelId)) {
        printJsonLine(channelDetailsJson(*details).dump());
        ++printed;
    } else {
        std::cerr << "Aucune chaîne ne porte l’identifiant " << read.channelId.toStdString()
                  << ".\n";
    }
    co_return printed > 0 ? exitFound : exitNothingFound;
}

} // namespace

QList<CliCommand> accountCommands() {
    return {commandWithUsage(
        "account",
        QStringLiteral("subscriptions | uploads CHANNEL_ID | channel CHANNEL_ID [--no-browser] "
                       "[--client-id ID] [--endpoints FICHIER]"),
        account)};
}

} // namespace mirelo::cli
