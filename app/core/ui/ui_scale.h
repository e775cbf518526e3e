#pragma once

#include <QCoroTask>
#include <QString>

#include <optional>

class QWidget;

// Display modes in their stored order.
enum class UiDisplayMode { standard, smartBoard, largeAccessibility };

QString uiDisplayModeName(UiDisplayMode mode);
std::optional<UiDisplayMode> uiDisplayModeFromName(const QString& name);

// The inclusive range of text scales a mode allows.
struct TextScaleRange {
  qreal min;
  qreal max;
  qreal clamp(qreal scale) const { return qBound(min, scale, max); }
};

// Sizes that follow the display mode. The mode is computed on every call (stored mode, else window width),
// so a change of either takes effect at the next layout or paint.
class UiScale {
 public:
  static constexpr int kSmartBoardMinWidth = 1400;

  // Logical width of the window `context` is shown in (the primary screen's when it has none).
  static int windowWidth(const QWidget* context);

  static UiDisplayMode modeOf(const QWidget* context);
  // The rule itself: the stored mode from the "settings" box, else the width.
  static UiDisplayMode modeForWidth(int windowWidth);
  // Stores the mode's name under "ui_display_mode"; throws kit::StoreError when the write fails.
  static QCoro::Task<> setMode(UiDisplayMode mode);

  static bool isSmartBoard(const QWidget* context) { return modeOf(context) == UiDisplayMode::smartBoard; }
  static qreal iconSize(const QWidget* context) { return iconSize(modeOf(context)); }
  static qreal buttonHeight(const QWidget* context) { return buttonHeight(modeOf(context)); }
  static qreal fontSize(const QWidget* context, qreal base) { return fontSize(modeOf(context), base); }

  static qreal iconSize(UiDisplayMode mode);
  static qreal buttonHeight(UiDisplayMode mode);
  static qreal fontSize(UiDisplayMode mode, qreal base);
  static TextScaleRange textScaleRange(UiDisplayMode mode);
};
