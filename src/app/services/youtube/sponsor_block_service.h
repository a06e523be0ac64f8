#pragma once

#include "core/endpoints.h"
#include "core/http_client.h"
#include "core/shared_task_cache.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <chrono>

namespace mirelo {

// A part of a video that SponsorBlock's community marked as a paid sponsor message.
struct SponsorSegment {
    QString segmentId;
    std::chrono::milliseconds start{0};
    std::chrono::milliseconds end{0};

    std::chrono::milliseconds duration() const { return end - start; }
    bool operator==(const SponsorSegment&) const = default;
};

// Asks SponsorBlock for a video's sponsor segments by a prefix of the digest of its id, so that
// the video watched is not disclosed. Results, empty ones included, are kept for the life of
// the process; concurrent callers share one request.
class SponsorBlockService {
public:
    static constexpr std::chrono::milliseconds defaultTimeLimit{6000};
    // The videos of one digest prefix with their segments: a few kilobytes; anything past this
    // bound is refused.
    static constexpr qint64 answerLimit = 4 * 1024 * 1024;

    static SponsorBlockService& instance();
    explicit SponsorBlockService(Endpoints endpoints,
                                 std::chrono::milliseconds timeLimit = defaultTimeLimit);

    // Sorted by start; never fails (any failure gives an empty list).
    QCoro::Task<QList<SponsorSegment>> getSponsorSegments(QString videoId);

    // The segments of a SponsorBlock answer (a JSON array) for this video.
    static QList<SponsorSegment> parseSegments(const QByteArray& body, const QString& videoId);

private:
    QCoro::Task<QList<SponsorSegment>> _fetch(QString videoId);

    Endpoints _endpoints;
    std::chrono::milliseconds _timeLimit;
    HttpClient _http;
    SharedTaskCache<QString, QList<SponsorSegment>> _cache;
};

} // namespace mirelo
