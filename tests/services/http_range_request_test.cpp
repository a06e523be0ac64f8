#include "services/playback/http_range_request.h"
#include "services/playback/windows_embedded_progressive_service.h"

#include <gtest/gtest.h>

using namespace mirelo;
using namespace std::chrono_literals;
using http::ByteSpan;

TEST(HttpRangeRequest, ParsesOneRangeAgainstTheExpectedLength) {
    struct Case {
        const char* header;
        std::optional<ByteSpan> span;
    };
    const Case cases[] = {
        {"bytes=-500", ByteSpan{500, 999}},
        {"bytes=0-5000", ByteSpan{0, 999}},
        {"bytes=0-", ByteSpan{0, 999}},
        {"BYTES=0-", ByteSpan{0, 999}},
        {"  bytes=10-20 ", ByteSpan{10, 20}},
        {"bytes=999-999", ByteSpan{999, 999}},
        {"bytes=-5000", ByteSpan{0, 999}},
        {"bytes=5-99999999999999999999999", ByteSpan{5, 999}},
        {"bytes=1000-", std::nullopt},
        {"bytes=5-3", std::nullopt},
        {"bytes=-0", std::nullopt},
        {"bytes=0-1,4-5", std::nullopt},
        {"bytes=-", std::nullopt},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"bytes 0-5", std::nullopt},
        {"items=0-5", std::nullopt},
        {"bytes=+1-5", std::nullopt},
        {"bytes=1 -5", std::nullopt},
        {"bytes=0x10-", std::nullopt},
        {"bytes=99999999999999999999-", std::nullopt},
        {"bytes=١-٢", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(http::parseRange(c.header, 1000), c.span) << c.header;
    }
    EXPECT_EQ(http::parseRange("bytes=0-", 0), std::nullopt);
}

TEST(HttpRangeRequest, ReadsTheRequestHeadWhenItIsWhole) {
    using Status = http::HeadReading::Status;
    const QByteArray request = "GET /video?t=1 HTTP/1.1\r\nHost: 127.0.0.1\r\nRange:  bytes=0-9 "
                               "\r\nX-Empty:\r\n\r\nbody";
    for (qsizetype cut = 0; cut < request.indexOf("\r\n\r\n") + 3; ++cut) {
        EXPECT_EQ(http::readRequestHead(request.first(cut)).status, Status::incomplete) << cut;
    }
    const http::HeadReading whole = http::readRequestHead(request);
    ASSERT_EQ(whole.status, Status::complete);
    EXPECT_EQ(whole.head.method, "GET");
    EXPECT_EQ(whole.head.path, "/video");
    EXPECT_EQ(whole.head.headers.value("range"), "bytes=0-9");
    EXPECT_EQ(whole.head.headers.value("x-empty"), "");

    for (const QByteArray& bad :
         {QByteArray("GET /video\r\n\r\n"), QByteArray("GET /video SPDY/3\r\n\r\n"),
          QByteArray("GET  /video HTTP/1.1\r\n\r\n"),
          QByteArray("GET /video HTTP/1.1\r\nsans\r\n\r\n"),
          QByteArray("GET /video HTTP/1.1\r\n: vide\r\n\r\n"),
          QByteArray("GET /video HTTP/1.1\r\nX: ") + QByteArray(http::maxHeadBytes, 'a'),
          QByteArray("G\x01T /video HTTP/1.1\r\n\r\n")}) {
        EXPECT_EQ(http::readRequestHead(bad).status, Status::malformed) << bad.left(60).data();
    }
}

TEST(ProgressiveBuffer, NeededBytesAndBufferedDuration) {
    using Service = WindowsEmbeddedProgressiveService;
    struct Case {
        qint64 expected;
        std::chrono::milliseconds margin, total, position;
        qint64 needed;
    };
    const Case cases[] = {
        {100'000'000, 30s, 600s, 0s, 16'777'216},
        {100'000'000, 30s, 600s, 300s, 55'000'000 + 6'291'456},
        {100'000'000, 30s, 600s, 590s, 100'000'000},
        {10'000'000, 30s, 600s, 0s, 10'000'000},
        {1'000'000'001, 1s, 3s, 0s, 333'333'334 + 6'291'456},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Service::_neededVideoBytes(c.expected, c.margin, c.total, c.position), c.needed)
            << c.expected << ' ' << c.position.count();
    }
    EXPECT_EQ(Service::_bufferedDuration(250, 1000, 600s), 150s);
    EXPECT_EQ(Service::_bufferedDuration(1, 3, 1s), 333ms);
    EXPECT_EQ(Service::_bufferedDuration(2000, 1000, 600s), 600s);
    EXPECT_EQ(Service::_bufferedDuration(0, 1000, 600s), 0ms);
    EXPECT_EQ(Service::_bufferedDuration(10, 1000, 0s), 0ms);
    EXPECT_EQ(Service::_bufferedDuration(10, 0, 10s), 0ms);

    EXPECT_EQ(Service::_safeName("dQw4w9WgXcQ"), "dQw4w9WgXcQ");
    EXPECT_EQ(Service::_safeName("a/b\\c é"), "a_b_c__");
    EXPECT_EQ(Service::_safeName(""), "media");
    EXPECT_EQ(Service::_safeName(".."), "__");
}
