#include "services/youtube/sponsor_block_service.h"

#include "core/failure.h"
#include "core/json.h"

#include <QCryptographicHash>
#include <algorithm>
#include <cmath>

namespace mirelo {
namespace {

QString digestOf(const QString& videoId) {
    return QString::fromLatin1(
        QCryptographicHash::hash(videoId.toUtf8(), QCryptographicHash::Sha256).toHex());
}

bool isSkipAction(const Json& actionType) {
    return !actionType.is_string() || actionType.get<std::string>() == "skip";
}

QString realText(double seconds) {
    // Written as a real number, "30.0" rather than "30".
    QString text = QString::number(seconds, 'g', 17);
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e'))) {
        text += QStringLiteral(".0");
    }
    return text;
}

} // namespace

SponsorBlockService& SponsorBlockService::instance() {
    static SponsorBlockService service{Endpoints::forThisProcess()};
    return service;
}

SponsorBlockService::SponsorBlockService(Endpoints endpoints, std::chrono::milliseconds timeLimit)
    : _endpoints(std::move(endpoints)), _timeLimit(timeLimit) {}

QCoro::Task<QList<SponsorSegment>> SponsorBlockService::getSponsorSegments(QString videoId) {
    co_return co_await _cache.get(videoId, [this, &videoId] { return _fetch(videoId); });
}

QCoro::Task<QList<SponsorSegment>> SponsorBlockService::_fetch(QString videoId) {
    const QString prefix = digestOf(videoId).left(4);
    HttpRequest request;
    request.url =
        Endpoints::at(_endpoints.sponsorBlock, QStringLiteral("/api/skipSegments/") + prefix);
    request.url.setQuery(
        QStringLiteral("service=YouTube&categories=") +
            QString::fromLatin1(QUrl::toPercentEncoding(QStringLiteral("[\"sponsor\"]"))),
        QUrl::StrictMode);
    request.headers = {{"Accept", "application/json"}, {"User-Agent", "Mirelo/1.0"}};
    request.timeLimit = _timeLimit;
    request.maxBodyBytes = answerLimit;
    try {
        const HttpResponse response = co_await _http.send(std::move(request));
        if (!response.isSuccess()) {
            co_return QList<SponsorSegment>();
        }
        co_return parseSegments(response.body, videoId);
    } catch (const Failure&) {
        // No network, time limit passed: no segments, like any other failure.
    }
    co_return QList<SponsorSegment>();
}

QList<SponsorSegment> SponsorBlockService::parseSegments(const QByteArray& body,
                                                         const QString& videoId) {
    const std::optional<Json> parsed = parseJsonUtf8(body);
    if (!parsed || !parsed->is_array()) {
        return {};
    }
    const Json& answer = *parsed;
    const std::string id = stdString(videoId);
    const std::string digest = stdString(digestOf(videoId));
    const Json* entry = nullptr;
    for (const Json& element : answer) {
        const Json& answeredId = member(element, "videoID");
        const Json& hash = member(element, "hash");
        if ((answeredId.is_string() && answeredId.get<std::string>() == id) ||
            (hash.is_string() && hash.get<std::string>() == digest)) {
            entry = &element;
            break;
        }
    }
    if (!entry) {
        return {};
    }
    const Json& segments = member(*entry, "segments");
    if (!segments.is_array()) {
        return {};
    }
    QList<SponsorSegment> result;
    for (const Json& segment : segments) {
        const Json& category = member(segment, "category");
        const Json& bounds = member(segment, "segment");
        if (!category.is_string() || category.get<std::string>() != "sponsor" ||
            !isSkipAction(member(segment, "actionType")) || !bounds.is_array() ||
            bounds.size() < 2 || !bounds[0].is_number() || !bounds[1].is_number()) {
            continue;
        }
        const double start = bounds[0].get<double>();
        const double end = bounds[1].get<double>();
        if (!std::isfinite(start) || !std::isfinite(end) || !(end > start)) {
            continue;
        }
        SponsorSegment kept;
        kept.start = std::chrono::milliseconds(std::llround(start * 1000));
        kept.end = std::chrono::milliseconds(std::llround(end * 1000));
        const Json& uuid = member(segment, "UUID");
        kept.segmentId = uuid.is_string() ? qs(uuid.get<std::string>())
                                          : realText(start) + QLatin1Char('-') + realText(end);
        result.append(kept);
    }
    std::stable_sort(
        result.begin(), result.end(),
        [](const SponsorSegment& a, const SponsorSegment& b) { return a.start < b.start; });
    return result;
}

} // namespace mirelo
