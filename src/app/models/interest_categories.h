#pragma once

#include <QString>
#include <QStringList>

namespace mirelo {

// The fixed interest categories. "Tous" is a filter that is never given to a video; "Autres"
// is what automatic filing gives when nothing matches, never offered as a choice.
namespace InterestCategories {

inline const QString all = QStringLiteral("Tous");
inline const QString other = QStringLiteral("Autres");
inline const QString paranormal = QStringLiteral("Paranormal");
inline const QString legacyHorror = QStringLiteral("Horreur");

// "Tous" first, then the nine categories a video can be filed under, in display order.
const QStringList& list();
// The list without "Tous".
const QStringList& assignable();

bool isAssignable(const QString& name);
bool isListed(const QString& name);

// The legacy "Horreur" is read as "Paranormal"; every other name is kept.
QString migrated(const QString& name);

} // namespace InterestCategories

} // namespace mirelo
