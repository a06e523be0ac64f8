#pragma once

#include "support/eventually.h"

#include <QList>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <cmath>
#include <gtest/gtest.h>

namespace mirelo::test {

// Items are searched through the visual tree: StackView does not make its pages QObject children.
inline void findAll(QQuickItem* root, const QString& name, QList<QQuickItem*>& found) {
    if (root->objectName() == name) {
        found.append(root);
    }
    for (QQuickItem* child : root->childItems()) {
        findAll(child, name, found);
    }
}

inline QList<QQuickItem*> visibleItems(QQuickItem* root, const QString& name) {
    QList<QQuickItem*> all;
    findAll(root, name, all);
    QList<QQuickItem*> shown;
    for (QQuickItem* item : all) {
        if (item->isVisible()) {
            shown.append(item);
        }
    }
    return shown;
}

inline QQuickItem* visibleItem(QQuickWindow& window, const QString& name) {
    const QList<QQuickItem*> found = visibleItems(window.contentItem(), name);
    return found.isEmpty() ? nullptr : found.first();
}

// Whether `item` is drawn whole: neither it nor a parent is still fading or growing in (a
// popup's enter transition, a fade on hover). A finished transition can leave its value a hair
// away from 1 (0.99999999...), which draws the same.
inline bool fullyShown(const QQuickItem* item) {
    constexpr qreal drawnTheSame = 1e-6;
    for (; item; item = item->parentItem()) {
        if (!item->isVisible() || item->opacity() < 1 - drawnTheSame ||
            std::abs(item->scale() - 1) > drawnTheSame) {
            return false;
        }
    }
    return true;
}

inline void click(QQuickWindow& window, QQuickItem* target) {
    ASSERT_NE(target, nullptr);
    const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
    QTest::mouseClick(&window, Qt::LeftButton, {}, centre.toPoint());
}

inline bool resizeTo(QQuickWindow& window, int width, int height) {
    window.resize(width, height);
    return eventually([&] { return window.width() == width && window.height() == height; });
}

// Once the window is shown on the display and can be drawn.
inline bool exposed(QWindow& window) {
    return eventually([&] { return window.isExposed(); });
}

inline void typeText(QQuickWindow& window, const char* text) {
    for (const char* c = text; *c; ++c) {
        QTest::keyClick(&window, *c);
    }
}

// Once the navigation stack holds `depth` screens and its transition has ended.
inline bool stackSettlesAt(QQuickWindow& window, int depth) {
    return eventually([&] {
        QQuickItem* stack = visibleItem(window, "navigationStack");
        return stack->property("depth").toInt() == depth && !stack->property("busy").toBool();
    });
}

} // namespace mirelo::test
