#pragma once

#include <QString>
#include <QStringList>

// What the log does to a line before writing it anywhere. Pure functions over text.
namespace mirelo::logfilter {

// Every address (scheme "://" or its JSON-escaped form) keeps its scheme, host and path; its
// user information, query and fragment are dropped: signed stream addresses carry the viewer's
// IP address and a signature there.
QString withoutAddressDetails(const QString& line);

// The forms a secret takes in a line: as it is, percent-encoded (fully, or leaving the
// characters a query encoder keeps) and JSON-escaped (with "/" escaped or not). Longest first.
QStringList secretForms(const QString& secret);

// Line breaks and other control characters escaped ("\n", "\r", "\x1b"), so that one event is
// one line. Tabs stay.
QString onOneLine(const QString& line);

} // namespace mirelo::logfilter
