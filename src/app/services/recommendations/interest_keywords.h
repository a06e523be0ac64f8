#pragma once

#include "models/video_item.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace mirelo {

struct InterestKeywordGroup {
    QString category;
    QStringList keywords;
};

// The keywords of each assignable category; the order of the groups decides ties.
const QList<InterestKeywordGroup>& interestKeywordTable();

// True when `keyword` appears in `text` as whole words, both compared in their matching form.
bool containsWholeKeyword(const QString& text, const QString& keyword);

// The category whose keywords score highest over the title, channel name and description (a
// keyword of several words counts 2, one word 1; the earlier category wins a tie), or
// "Autres" when no keyword matches.
QString classifyByKeywords(const VideoItem& video);

} // namespace mirelo
