#pragma once

#include <QQmlEngine>

namespace mirelo {

// What a QML_SINGLETON's create() hands to the engine: the process-wide instance, which the
// engine must never delete.
template <typename Object> Object* qmlSingleton(Object& instance) {
    QQmlEngine::setObjectOwnership(&instance, QQmlEngine::CppOwnership);
    return &instance;
}

} // namespace mirelo
