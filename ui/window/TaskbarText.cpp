// SPDX-License-Identifier: MIT
#include "ui/window/TaskbarText.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QWidget>

// Xlib's macros (None, Bool, Status...) clash with Qt's names; it comes last.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

void SetTaskbarText(QWidget& window, const QString& text) {
    // The toolkit sets only _NET_WM_ICON_NAME.
    window.setWindowIconText(text);
    // Only the X11 platform has the property; the offscreen one offers the same interface
    // without a window on a display.
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (QGuiApplication::platformName() != QLatin1String("xcb") || x11 == nullptr ||
        x11->display() == nullptr) {
        return;
    }
    // WM_ICON_NAME, read by taskbars and window managers that know only the classic names, in
    // the encoding the standard asks for: Latin-1 where it suffices, compound text otherwise.
    QByteArray utf8 = text.toUtf8();
    char* list[] = {utf8.data()};
    XTextProperty property{};
    if (Xutf8TextListToTextProperty(x11->display(), list, 1, XStdICCTextStyle, &property) < 0) {
        return;
    }
    XSetWMIconName(x11->display(), static_cast<Window>(window.winId()), &property);
    XFree(property.value);
    XFlush(x11->display());
}
