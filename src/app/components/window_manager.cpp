#include "window_manager.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

namespace mirelo {

namespace {
// Qt's own bound for a window's maximum size, which means "no maximum".
constexpr int unboundedWindowSide = (1 << 24) - 1;
} // namespace

QRect WindowManager::bounds() const {
    return _window ? _window->geometry() : QRect();
}

void WindowManager::setBounds(const QRect& bounds) {
    if (_window) {
        _window->setGeometry(bounds);
    }
}

Qt::WindowStates WindowManager::states() const {
    return _window ? _window->windowStates() : Qt::WindowStates();
}

bool WindowManager::isMaximized() const {
    return states().testFlag(Qt::WindowMaximized);
}

void WindowManager::maximize() {
    if (_window) {
        _window->setWindowStates(Qt::WindowMaximized);
    }
}

void WindowManager::unmaximize() {
    if (_window) {
        _window->setWindowStates(states() & ~Qt::WindowMaximized);
    }
}

bool WindowManager::isFullScreen() const {
    return states().testFlag(Qt::WindowFullScreen);
}

void WindowManager::enterFullScreen() {
    if (_window) {
        _window->setWindowStates(Qt::WindowFullScreen);
    }
}

void WindowManager::leaveFullScreen(Qt::WindowStates statesBefore) {
    if (_window) {
        _window->setWindowStates(statesBefore & ~Qt::WindowFullScreen);
    }
}

void WindowManager::setAlwaysOnTop(bool onTop) {
    if (_window) {
        _window->setFlag(Qt::WindowStaysOnTopHint, onTop);
    }
}

bool WindowManager::isAlwaysOnTop() const {
    return _window && _window->flags().testFlag(Qt::WindowStaysOnTopHint);
}

void WindowManager::makeResizable() {
    if (_window) {
        _window->setMinimumSize(QSize(0, 0));
        _window->setMaximumSize(QSize(unboundedWindowSide, unboundedWindowSide));
    }
}

void WindowManager::setSize(const QSize& size) {
    if (_window) {
        _window->resize(size);
    }
}

void WindowManager::moveToBottomRight(const QScreen& screen) {
    if (!_window) {
        return;
    }
    const QRect area = screen.availableGeometry();
    const QMargins frame = _window->frameMargins();
    const QSize outer = _window->size().grownBy(frame);
    _window->setFramePosition(
        QPoint(area.right() + 1 - outer.width(), area.bottom() + 1 - outer.height()));
}

QScreen* WindowManager::screenUnderPointer() {
    QScreen* under = QGuiApplication::screenAt(QCursor::pos());
    return under ? under : QGuiApplication::primaryScreen();
}

} // namespace mirelo
