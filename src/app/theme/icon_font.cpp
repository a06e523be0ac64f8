#include "theme/icon_font.h"

#include <QFontDatabase>

namespace mirelo {

int registerIconFont() {
    return QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/MaterialIcons-Regular.ttf"));
}

} // namespace mirelo
