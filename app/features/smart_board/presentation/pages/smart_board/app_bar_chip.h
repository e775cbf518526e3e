#pragma once

#include "core/l10n/bi_text.h"
#include "core/theme/app_icon.h"

#include <QAbstractButton>
#include <QColor>

#include <functional>
#include <optional>

// How an app-bar chip is drawn besides its colour.
struct AppBarChipOptions {
  // A background of its own in place of the light tint of the chip's colour.
  std::optional<QRgb> fill = std::nullopt;
  qreal iconSize = 15;
  QString name = {};
};

// A compact chip of the smart board's app bar: its icon and bold label in its colour on a light tint
// of it. A tap runs its action; a chip without one is a label.
class AppBarChip : public QAbstractButton {
  Q_OBJECT
 public:
  AppBarChip(AppIcon icon, BiText label, QRgb color, std::function<void()> action,
             AppBarChipOptions options = {}, QWidget* parent = nullptr);

  QString label() const { return m_label.text(); }
  void setLabel(BiText label);
  AppIcon chipIcon() const { return m_icon; }
  void setChipIcon(AppIcon icon);
  QRgb color() const { return m_color; }
  void setColor(QRgb color);
  bool hasAction() const { return static_cast<bool>(m_action); }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QFont _labelFont() const;

  AppIcon m_icon;
  BiText m_label;
  QRgb m_color;
  std::function<void()> m_action;
  AppBarChipOptions m_options;
};
