#pragma once

#include <QDateTime>
#include <QStringView>

namespace mirelo {

// What QDateTime::fromString(text, Qt::ISODateWithMs) reads (invalid when it reads nothing), the
// form answers use most, "2023-05-11T00:20:46Z", read by hand: a channel's whole list has
// thousands, and Qt's reader takes thirty times longer.
QDateTime readIsoDateTime(QStringView text);

} // namespace mirelo
