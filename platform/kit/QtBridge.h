#pragma once

// Private to kit: the one place where kit values meet their Qt counterparts.

#include <QByteArray>
#include <QColor>
#include <QCursor>
#include <QFont>
#include <QImage>
#include <QPainterPath>
#include <QRectF>
#include <QString>
#include <QTransform>
#include <functional>
#include <string>

#include "foundation/Geometry.h"
#include "kit/BezierPath.h"
#include "kit/Color.h"
#include "kit/Font.h"
#include "kit/Image.h"

class QWidget;

namespace kit {
class Cursor;
}

namespace kit::bridge {

struct ImageData {
  QImage image;
};

inline QColor toQColor(const Color& c) {
  return QColor::fromRgbF(static_cast<float>(c.redComponent()), static_cast<float>(c.greenComponent()),
                          static_cast<float>(c.blueComponent()), static_cast<float>(c.alphaComponent()));
}
inline Color fromQColor(const QColor& c) {
  return Color::calibratedRGB(c.redF(), c.greenF(), c.blueF(), c.alphaF());
}

QFont toQFont(const Font& font);
QPainterPath toQPainterPath(const BezierPath& path);

inline QTransform toQTransform(const fnd::AffineTransform& t) { return QTransform(t.a, t.b, t.c, t.d, t.tx, t.ty); }

inline QString qs(const std::string& s) { return QString::fromStdString(s); }

const QImage* qimage(const Image& image);  // null for an invalid image
Image fromQImage(QImage image);

QCursor toQCursor(const Cursor& cursor);

// Writes through a temporary file in the same folder and renames it into place.
bool savePngAtomically(const QImage& image, const std::string& path);

// True on a real window system, where a window manager activates, stacks and decorates our
// windows; false on the offscreen platform the tests use, where only our own calls do.
bool hasWindowSystem();

// Hides a window and keeps it withdrawn. A window shown a moment before, which the window manager
// had not yet mapped, may be mapped after the hide when the manager runs late (the unmap came
// first and did nothing), and would then stay on the screen, drawn by nobody. Unless it was
// mapped when hidden, it is looked at again a few times, without waiting, over the next seconds
// and withdrawn again while it stays hidden for us.
void hideKeptWithdrawn(QWidget* widget);

// Hides a window (through `hide`) that is shown again at once, and on a desktop waits (less than
// a second) until the window manager has withdrawn it, so the next show is taken as a new map.
void hideUntilWithdrawn(QWidget* widget, const std::function<void()>& hide);

// Whether the window manager marks the window maximised in either direction (Qt's window state
// says so only for both); false offscreen.
bool maximisedEitherWay(QWidget* widget);

// Whether a native event of Qt's (its type and message as QWidget::nativeEvent has them) says
// the window manager changed a window's states, among them its maximise.
bool isMaximiseMarkChange(const QByteArray& eventType, const void* message);

// Whether a native event of Qt's says the window manager asks a window to close (its title-bar
// close, Alt+F4).
bool isWindowManagerClose(const QByteArray& eventType, const void* message);

// Asks the window manager to take the window out of its maximise, both ways.
void leaveMaximised(QWidget* widget);

}  // namespace kit::bridge
