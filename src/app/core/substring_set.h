#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <vector>

namespace mirelo {

// Tells which of a fixed list of texts occur inside another text, in one pass over it: each
// position is compared only with the texts that start with its two characters. Judging a video
// against a few hundred keywords costs about as much as reading its title a few times.
class SubstringSet {
public:
    explicit SubstringSet(QStringList needles);

    const QStringList& needles() const { return _needles; }
    // For each needle, in the list's order, whether it occurs in `text` (case-sensitive). An
    // empty needle occurs in every text.
    std::vector<bool> occurring(QStringView text) const;

private:
    static quint32 _pair(QChar first, QChar second) {
        return (quint32(first.unicode()) << 16) | second.unicode();
    }

    QStringList _needles;
    // The first two characters → the needles starting with them.
    QHash<quint32, QList<qsizetype>> _byStart;
    // Needles of fewer than two characters, tried everywhere.
    QList<qsizetype> _short;
};

} // namespace mirelo
