#pragma once

#include <QPointer>
#include <QRect>
#include <QSize>
#include <QWindow>

namespace mirelo {

// The window operations screens need beyond what QML offers: bounds, maximised and full-screen
// states, always-on-top, and a place in a corner of a screen. Every call on a window that has
// gone does nothing.
class WindowManager {
public:
    explicit WindowManager(QWindow* window) : _window(window) {}

    bool hasWindow() const { return _window; }
    // The client area on the desktop, in logical pixels.
    QRect bounds() const;
    void setBounds(const QRect& bounds);
    bool isMaximized() const;
    void maximize();
    void unmaximize();
    bool isFullScreen() const;
    // Leaving full screen brings back `statesBefore` (normal or maximised).
    void enterFullScreen();
    void leaveFullScreen(Qt::WindowStates statesBefore);
    Qt::WindowStates states() const;
    void setAlwaysOnTop(bool onTop);
    bool isAlwaysOnTop() const;
    // Lifts any fixed size, so that the user can resize the window freely.
    void makeResizable();
    void setSize(const QSize& size);
    // The window's frame in the bottom-right corner of the screen's available area (the part
    // that task bars and panels leave free).
    void moveToBottomRight(const QScreen& screen);

    // The screen under the mouse pointer, or the primary screen when none is.
    static QScreen* screenUnderPointer();

private:
    QPointer<QWindow> _window;
};

} // namespace mirelo
