// The Linux side of the platform: stderr already is the console, there are no
// COM apartments, the colour scheme comes from Qt and the DPI from the screen's
// pixel ratio.
#include "host/platform.h"

#include "host/text_conversion.h"
#include "host/window_geometry.h"

#include <QGuiApplication>
#include <QPalette>
#include <QScreen>
#include <QWidget>

#include <xcb/xcb.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace host {

Platform::~Platform() = default;

namespace {

QScreen* nearestScreen(QPoint point) {
  if (QScreen* exact = QGuiApplication::screenAt(point)) return exact;
  QScreen* best = QGuiApplication::primaryScreen();
  long long bestDistance = LLONG_MAX;
  for (QScreen* screen : QGuiApplication::screens()) {
    const QRect r = screen->geometry();
    const long long dx = point.x() < r.left() ? r.left() - point.x() : std::max(0, point.x() - r.right());
    const long long dy = point.y() < r.top() ? r.top() - point.y() : std::max(0, point.y() - r.bottom());
    if (dx * dx + dy * dy < bestDistance) {
      bestDistance = dx * dx + dy * dy;
      best = screen;
    }
  }
  return best;
}

xcb_atom_t internAtom(xcb_connection_t* connection, const char* name) {
  auto cookie = xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name);
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
  if (!reply) return XCB_ATOM_NONE;
  const xcb_atom_t atom = reply->atom;
  std::free(reply);
  return atom;
}

class LinuxPlatform final : public Platform {
 public:
  void attachConsoleIfNeeded() override {}
  void initializeUiThread() override {}
  void uninitializeUiThread() override {}

  std::vector<std::string> commandLineArguments(int argc, char** argv) override {
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i) arguments.push_back(Utf8ArgumentOrEmpty(argv[i]));
    return arguments;
  }

  int monitorDpi(QPoint point) override {
    QScreen* screen = nearestScreen(point);
    if (!screen) return kBaseDpi;
    return static_cast<int>(std::lround(kBaseDpi * screen->devicePixelRatio()));
  }

  std::optional<bool> appsUseLightTheme() override {
    if (!qGuiApp) return std::nullopt;
    return QGuiApplication::palette().color(QPalette::Window).lightness() >= 128;
  }

  // Window managers that draw themed title bars (GNOME's among them) read the
  // variant from this property, as they do for GTK applications.
  void setDarkTitleBar(QWidget* window, bool dark) override {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    // Other platforms (offscreen among them) may answer the interface without an X connection.
    if (!x11 || !window || !window->windowHandle() || QGuiApplication::platformName() != QLatin1String("xcb"))
      return;
    xcb_connection_t* connection = x11->connection();
    if (!connection) return;
    const xcb_atom_t variant = internAtom(connection, "_GTK_THEME_VARIANT");
    const xcb_atom_t utf8 = internAtom(connection, "UTF8_STRING");
    if (variant == XCB_ATOM_NONE || utf8 == XCB_ATOM_NONE) return;
    const char* value = dark ? "dark" : "light";
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(window->winId()),
                        variant, utf8, 8, static_cast<uint32_t>(std::strlen(value)), value);
    xcb_flush(connection);
  }
};

}  // namespace

std::unique_ptr<Platform> CreatePlatform() {
  return std::make_unique<LinuxPlatform>();
}

}  // namespace host
