#include "cli_command.h"

#include <cstdio>

namespace mirelo::cli {

std::optional<QString> takeOption(QStringList& arguments, const QString& option) {
    const qsizetype index = arguments.indexOf(option);
    if (index < 0) {
        return std::nullopt;
    }
    if (index + 1 >= arguments.size()) {
        throw UsageError{QStringLiteral("L’option %1 attend une valeur.").arg(option)};
    }
    const QString value = arguments.at(index + 1);
    arguments.remove(index, 2);
    return value;
}

void printLine(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    std::fwrite(utf8.constData(), 1, static_cast<size_t>(utf8.size()), stdout);
    std::fputc('\n', stdout);
}

} // namespace mirelo::cli
