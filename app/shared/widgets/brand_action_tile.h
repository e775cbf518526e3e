#pragma once

#include "core/theme/app_icon.h"
#include "core/l10n/bi_text.h"
#include "shared/widgets/clock_ticker.h"

#include <QAbstractButton>
#include <QColor>

#include <functional>
#include <optional>

// A square action tile that lights up under the mouse; its colour is its own, else the section's accent,
// else blue.
class BrandActionTile : public QAbstractButton {
  Q_OBJECT
 public:
  BrandActionTile(AppIcon icon, BiText label, std::optional<QColor> color, std::function<void()> action,
                  QWidget* parent = nullptr);

  QColor tileColor();
  bool isHovered() const { return m_hovered; }
  // The label lines as painted (two at most, the second with an ellipsis when cut).
  QStringList shownLines() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  QRectF tileRect() const;
  qreal labelLineHeight() const;

  AppIcon m_icon;
  BiText m_label;
  std::optional<QColor> m_color;
  std::function<void()> m_action;
  bool m_hovered = false;
  ClockTween m_hover;
};
