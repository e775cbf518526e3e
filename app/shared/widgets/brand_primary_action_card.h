#pragma once

#include "core/theme/app_icon.h"
#include "core/l10n/bi_text.h"

#include <QAbstractButton>

#include <functional>

// The one large call-to-action card of a home page; the whole card runs the action.
class BrandPrimaryActionCard : public QAbstractButton {
  Q_OBJECT
 public:
  BrandPrimaryActionCard(BiText title, BiText subtitle, BiText actionLabel, AppIcon icon,
                         std::function<void()> action, QWidget* parent = nullptr);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  // The card's box inside the room kept for its shadow (what stands beside it lines up with this).
  QRectF cardRect() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  qreal pillWidth() const;

  BiText m_title;
  BiText m_subtitle;
  BiText m_actionLabel;
  AppIcon m_icon;
  std::function<void()> m_action;
};
