#include "core/endpoints.h"

#include "core/failure.h"
#include "core/json.h"

#include <QFile>
#include <array>

namespace mirelo {
namespace {

// Every host by its name in an endpoints file.
constexpr std::array<std::pair<const char*, QString Endpoints::*>, 7> hosts{{
    {"youtubeWeb", &Endpoints::youtubeWeb},
    {"youtubeApi", &Endpoints::youtubeApi},
    {"youtubeThumbnails", &Endpoints::youtubeThumbnails},
    {"sponsorBlock", &Endpoints::sponsorBlock},
    {"googleOauth", &Endpoints::googleOauth},
    {"googleAccounts", &Endpoints::googleAccounts},
    {"googleApis", &Endpoints::googleApis},
}};

QString* field(Endpoints& endpoints, const std::string& name) {
    for (const auto& [hostName, member] : hosts) {
        if (name == hostName) {
            return &(endpoints.*member);
        }
    }
    return nullptr;
}

Endpoints& processEndpoints() {
    static Endpoints endpoints;
    return endpoints;
}

Failure invalid(const QString& detail) {
    return Failure(FailureKind::other,
                   QStringLiteral("Fichier d’adresses invalide : %1").arg(detail));
}

} // namespace

QUrl Endpoints::at(const QString& base, const QString& path) {
    QUrl url(base);
    QString basePath = url.path();
    while (basePath.endsWith(QLatin1Char('/'))) {
        basePath.chop(1);
    }
    url.setPath(basePath + path);
    return url;
}

QString Endpoints::videoThumbnailUrl(const QString& videoId) const {
    return at(youtubeThumbnails, QStringLiteral("/vi/%1/hqdefault.jpg").arg(videoId)).toString();
}

Endpoints Endpoints::fromJson(const Json& map) {
    if (!map.is_object()) {
        throw invalid(QStringLiteral("un objet JSON est attendu."));
    }
    Endpoints endpoints;
    for (const auto& [name, value] : map.items()) {
        QString* target = field(endpoints, name);
        if (!target) {
            throw invalid(QStringLiteral("nom d’hôte inconnu « %1 ».").arg(qs(name)));
        }
        const QUrl url(value.is_string() ? qs(value.get<std::string>()) : QString(),
                       QUrl::StrictMode);
        const bool web =
            url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https");
        if (!url.isValid() || !web || url.host().isEmpty() || url.hasQuery() || url.hasFragment()) {
            throw invalid(
                QStringLiteral("« %1 » doit être une adresse http(s) de base.").arg(qs(name)));
        }
        *target = url.toString(QUrl::StripTrailingSlash);
    }
    return endpoints;
}

Endpoints Endpoints::fromJsonFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw invalid(QStringLiteral("impossible de lire %1.").arg(path));
    }
    // At most one byte past the bound is read: the file may be a device that never ends.
    const QByteArray text = file.read(fileLimit + 1);
    if (text.size() > fileLimit) {
        throw invalid(QStringLiteral("%1 dépasse %2 Kio.").arg(path).arg(fileLimit / 1024));
    }
    const auto parsed = parseJsonUtf8(text);
    if (!parsed) {
        throw invalid(QStringLiteral("%1 n’est pas du JSON.").arg(path));
    }
    return fromJson(*parsed);
}

const Endpoints& Endpoints::forThisProcess() {
    return processEndpoints();
}

void Endpoints::useForThisProcess(const Endpoints& endpoints) {
    processEndpoints() = endpoints;
}

QStringList Endpoints::changedHosts() const {
    const Endpoints real;
    QStringList changed;
    for (const auto& [name, member] : hosts) {
        if (this->*member != real.*member) {
            changed.append(QStringLiteral("%1 %2").arg(QLatin1String(name), this->*member));
        }
    }
    return changed;
}

} // namespace mirelo
