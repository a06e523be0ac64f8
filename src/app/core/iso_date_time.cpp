#include "core/iso_date_time.h"

namespace mirelo {
namespace {

// The number written by the ASCII digits text[from .. from + count); -1 when one is no digit.
int digits(QStringView text, qsizetype from, qsizetype count) {
    int value = 0;
    for (qsizetype i = from; i < from + count; ++i) {
        if (text[i] < u'0' || text[i] > u'9') {
            return -1;
        }
        value = value * 10 + (text[i].unicode() - u'0');
    }
    return value;
}

} // namespace

QDateTime readIsoDateTime(QStringView text) {
    if (text.size() == 20 && text[4] == u'-' && text[7] == u'-' && text[10] == u'T' &&
        text[13] == u':' && text[16] == u':' && text[19] == u'Z') {
        const int year = digits(text, 0, 4);
        const QDate day(year, digits(text, 5, 2), digits(text, 8, 2));
        // 24:00:00, which Qt reads as the next midnight, and anything odd go to Qt's reader.
        const QTime time(digits(text, 11, 2), digits(text, 14, 2), digits(text, 17, 2));
        if (year >= 0 && day.isValid() && time.isValid()) {
            return QDateTime(day, time, Qt::UTC);
        }
    }
    return QDateTime::fromString(text.toString(), Qt::ISODateWithMs);
}

} // namespace mirelo
