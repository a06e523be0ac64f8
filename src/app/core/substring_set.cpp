#include "core/substring_set.h"

namespace mirelo {

SubstringSet::SubstringSet(QStringList needles) : _needles(std::move(needles)) {
    for (qsizetype i = 0; i < _needles.size(); ++i) {
        const QString& needle = _needles[i];
        if (needle.size() >= 2) {
            _byStart[_pair(needle[0], needle[1])].append(i);
        } else {
            _short.append(i);
        }
    }
}

std::vector<bool> SubstringSet::occurring(QStringView text) const {
    std::vector<bool> found(static_cast<std::size_t>(_needles.size()), false);
    for (const qsizetype needle : _short) {
        found[static_cast<std::size_t>(needle)] = text.contains(_needles[needle]);
    }
    for (qsizetype position = 0; position + 1 < text.size(); ++position) {
        const auto candidates = _byStart.constFind(_pair(text[position], text[position + 1]));
        if (candidates == _byStart.cend()) {
            continue;
        }
        const QStringView rest = text.sliced(position);
        for (const qsizetype needle : *candidates) {
            if (!found[static_cast<std::size_t>(needle)] && rest.startsWith(_needles[needle])) {
                found[static_cast<std::size_t>(needle)] = true;
            }
        }
    }
    return found;
}

} // namespace mirelo
