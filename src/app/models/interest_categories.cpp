#include "models/interest_categories.h"

namespace mirelo::InterestCategories {

const QStringList& list() {
    static const QStringList names{all,
                                   QStringLiteral("Politique"),
                                   QStringLiteral("Jeux vidéo"),
                                   QStringLiteral("Documentaires"),
                                   paranormal,
                                   QStringLiteral("Islam"),
                                   QStringLiteral("Football"),
                                   QStringLiteral("Finance"),
                                   QStringLiteral("Technologie & IA"),
                                   QStringLiteral("High-tech")};
    return names;
}

const QStringList& assignable() {
    static const QStringList names = list().mid(1);
    return names;
}

bool isAssignable(const QString& name) {
    return assignable().contains(name);
}

bool isListed(const QString& name) {
    return list().contains(name);
}

QString migrated(const QString& name) {
    return name == legacyHorror ? paranormal : name;
}

} // namespace mirelo::InterestCategories
