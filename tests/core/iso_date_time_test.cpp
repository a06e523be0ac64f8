#include "core/iso_date_time.h"

#include <gtest/gtest.h>

using namespace mirelo;

// Whatever the form, the hand-read one included, the result is Qt's: the same instant written the
// same way (its zone included), or invalid alike.
TEST(IsoDateTime, ReadsAsQtDoes) {
    const char* const texts[] = {
        "2023-05-11T00:20:46Z",
        "2007-08-23T00:34:43Z",
        "2024-02-29T23:59:59Z",
        "2023-02-29T10:00:00Z",
        "2023-13-01T10:00:00Z",
        "2023-00-10T10:00:00Z",
        "2023-05-32T10:00:00Z",
        "0000-01-01T00:00:00Z",
        "0001-01-01T00:00:00Z",
        "2023-05-11T24:00:00Z",
        "2023-05-11T23:60:00Z",
        "2023-05-11T23:59:60Z",
        "-023-05-11T10:00:00Z",
        "2023-05-11T1a:00:00Z",
        "2023-05-11 10:00:00Z",
        "2020-05-18T01:04:54.7417Z",
        "2023-05-11T00:20:46.123Z",
        "2023-05-11T00:20:46+02:00",
        "2023-05-11T00:20:46",
        "2023-05-11",
        "",
        "2023-05-11T00:20:46z",
        "２０２３-05-11T00:20:46Z",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        const QString written = QString::fromUtf8(text);
        const QDateTime expected = QDateTime::fromString(written, Qt::ISODateWithMs);
        const QDateTime read = readIsoDateTime(written);
        ASSERT_EQ(read.isValid(), expected.isValid());
        if (expected.isValid()) {
            EXPECT_EQ(read, expected);
            EXPECT_EQ(read.toString(Qt::ISODateWithMs), expected.toString(Qt::ISODateWithMs));
        }
    }
}
