/*
 * Settles the display mode and derives icon, button and font sizes and the text scale range from
 * it. A stored mode wins over the window width. The box is read at each mode query, so setMode()
 * only has to write the name.
 */
#include "core/ui/ui_scale.h"

#include "kit/box_store.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace {
const QString kScaleSettingsBox = QStringLiteral("settings");
const QString kModeKey = QStringLiteral("ui_display_mode");

std::optional<UiDisplayMode> storedMode() {
  try {
    // Text that names no mode, empty text included, also counts as no stored mode.
    return uiDisplayModeFromName(kit::BoxStore::instance().box(kScaleSettingsBox).get(kModeKey).toString());
  } catch (const std::exception&) {
    // An unreadable setting falls back to the width rule.
    return std::nullopt;
  }
}
}  // namespace

QString uiDisplayModeName(UiDisplayMode mode) {
  switch (mode) {
    case UiDisplayMode::standard: return QStringLiteral("standard");
    case UiDisplayMode::smartBoard: return QStringLiteral("smartBoard");
    case UiDisplayMode::largeAccessibility: return QStringLiteral("largeAccessibility");
  }
  return QStringLiteral("standard");
}

std::optional<UiDisplayMode> uiDisplayModeFromName(const QString& name) {
  // Comparing against uiDisplayModeName() keeps both directions in step. A new mode must be added
  // to this list too, or its stored name would not be recognised. The match is case-sensitive.
  for (UiDisplayMode m :
       {UiDisplayMode::standard, UiDisplayMode::smartBoard, UiDisplayMode::largeAccessibility}) {
    if (uiDisplayModeName(m) == name) return m;
  }
  return std::nullopt;
}

int UiScale::windowWidth(const QWidget* context) {
  // window() returns the widget itself when it has no parent window, so such a widget is measured
  // by its own width.
  if (context) return context->window()->width();
  const QScreen* screen = QGuiApplication::primaryScreen();
  // Without a screen the width is 0, which the width rule maps to standard.
  return screen ? screen->geometry().width() : 0;
}

UiDisplayMode UiScale::modeOf(const QWidget* context) {
  return modeForWidth(windowWidth(context));
}

UiDisplayMode UiScale::modeForWidth(int width) {
  if (const auto stored = storedMode()) return *stored;
  // 1400 gives smartBoard and 1399 standard; largeAccessibility comes only from the stored
  // setting.
  return width >= kSmartBoardMinWidth ? UiDisplayMode::smartBoard : UiDisplayMode::standard;
}

QCoro::Task<> UiScale::setMode(UiDisplayMode mode) {
  // The task starts eagerly, so the write is done when the call returns, but an exception from it
  // surfaces only when the task is awaited.
  kit::BoxStore::instance().box(kScaleSettingsBox).put(kModeKey, uiDisplayModeName(mode));
  co_return;
}

qreal UiScale::iconSize(UiDisplayMode mode) {
  switch (mode) {
    case UiDisplayMode::smartBoard: return 28;
    case UiDisplayMode::largeAccessibility: return 26;
    case UiDisplayMode::standard: break;
  }
  return 24;
}

qreal UiScale::buttonHeight(UiDisplayMode mode) {
  switch (mode) {
    case UiDisplayMode::smartBoard: return 60;
    case UiDisplayMode::largeAccessibility: return 56;
    case UiDisplayMode::standard: break;
  }
  return 48;
}

// On smartBoard a base of 14 becomes 20 and a base of 20 becomes 23; with largeAccessibility 20
// becomes 24.
qreal UiScale::fontSize(UiDisplayMode mode, qreal base) {
  switch (mode) {
    // Small text is lifted to 20 so that it reads across a classroom.
    case UiDisplayMode::smartBoard: return base >= 20 ? base * 1.15 : 20;
    case UiDisplayMode::largeAccessibility: return base * 1.2;
    case UiDisplayMode::standard: break;
  }
  return base;
}

// A system scale of 1.0 is raised to 1.1 by largeAccessibility, and 1.5 is cut to 1.4 by
// smartBoard.
TextScaleRange UiScale::textScaleRange(UiDisplayMode mode) {
  switch (mode) {
    case UiDisplayMode::smartBoard: return {1.0, 1.4};
    case UiDisplayMode::largeAccessibility: return {1.1, 2.0};
    case UiDisplayMode::standard: break;
  }
  return {0.9, 1.3};
}
