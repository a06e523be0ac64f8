#pragma once

#include "models/radar_recommendation.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

namespace mirelo::RadarVocabulary {

// "Tous": no interest filter.
inline const QString allInterests = QStringLiteral("Tous");
// The group of videos no interest keyword matches.
inline const QString miscellaneous = QStringLiteral("Divers");

struct RadarInterest {
    QString name;
    // The words the interest's own search query starts with ("" for "Tous").
    QString querySeed;
};

// The twelve Radar interests in display order, "Tous" first.
const QList<RadarInterest>& interests();
QStringList interestNames();

// Words never taken as terms of a title.
const QSet<QString>& stopWords();

// Appended to every query of a mode ("" for `normal`).
QString querySuffix(RadarSessionMode mode);

struct RadarKeywordGroup {
    QString interest;
    // Plain lower-case substrings; a keyword ending with a space must be followed by one.
    QStringList keywords;
};

// The keywords that file a video under a Radar interest; the order of the groups decides ties.
const QList<RadarKeywordGroup>& classificationKeywords();

// Title terms that make a video fit the `learn` and `relax` moods.
const QSet<QString>& learningWords();
const QSet<QString>& relaxingWords();

} // namespace mirelo::RadarVocabulary
