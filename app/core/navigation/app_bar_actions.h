#pragma once

#include "core/theme/app_tokens.h"
#include "core/theme/app_icon.h"
#include "core/l10n/bi_text.h"

#include <QAbstractButton>
#include <QColor>

#include <functional>
#include <optional>

// What the buttons of the app bar share: a foreground the bar hands them, an action (none means
// disabled), a tooltip and accessible name that follow the language, and a light hover wash.
class AppBarButton : public QAbstractButton {
  Q_OBJECT
 public:
  void setForeground(const QColor& color);
  QColor foreground() const { return m_foreground; }
  void setAction(std::function<void()> action);
  bool hasAction() const { return static_cast<bool>(m_action); }
  void setTooltipText(BiText tooltip);
  // The icon size the bar hands its buttons; none means the display mode's (UiScale::iconSize).
  void setIconSize(std::optional<qreal> size);
  qreal iconPixels() const;

 protected:
  explicit AppBarButton(QWidget* parent);
  void paintWash(QPainter& painter, const QRectF& box, qreal radius) const;
  void changeEvent(QEvent* event) override;

 private:
  void _applyTooltip();

  QColor m_foreground = AppColors::color(AppColors::onDark);
  std::function<void()> m_action;
  BiText m_tooltip;
  std::optional<qreal> m_iconSize;
};

// An icon button of the app bar: the icon centred in a box as wide as asked (48 by default).
class AppBarIconButton : public AppBarButton {
  Q_OBJECT
 public:
  AppBarIconButton(AppIcon icon, std::function<void()> action, BiText tooltip, QWidget* parent = nullptr);

  AppIcon icon() const { return m_icon; }
  void setIcon(AppIcon icon);
  // A fixed width (the drawer and home buttons are icon size + 16 wide); none gives 48.
  void setButtonWidth(std::optional<qreal> width);
  // Extra pixels on top of the icon size (the profile icon is drawn 4 px larger).
  void setIconGrowth(qreal pixels);
  // A small dot on the icon's upper right corner.
  void setBadge(bool shown);
  bool hasBadge() const { return m_badge; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  AppIcon m_icon;
  std::optional<qreal> m_width;
  qreal m_growth = 0;
  bool m_badge = false;
};

// A text button of the app bar: optional 16 px icon before a 12 px semi-bold label, at least 80 by 40.
class AppBarTextButton : public AppBarButton {
  Q_OBJECT
 public:
  AppBarTextButton(BiText label, std::function<void()> action, std::optional<AppIcon> icon = std::nullopt,
                   QWidget* parent = nullptr);

  QString label() const { return m_label.text(); }
  void setLabel(BiText label);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QFont _labelFont() const;

  BiText m_label;
  std::optional<AppIcon> m_icon;
};

// The small action buttons pages put into the app bar (AppPageScaffoldOptions::actions).
class AppBarActions {
 public:
  // A white text button; no action gives a disabled button.
  static AppBarTextButton* text(BiText label, std::function<void()> action,
                                std::optional<AppIcon> icon = std::nullopt);
  // A white icon button at the display mode's icon size, with a tooltip.
  static AppBarIconButton* icon(AppIcon icon, std::function<void()> action, BiText tooltip);
};
