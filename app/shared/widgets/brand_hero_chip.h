#pragma once

#include "core/theme/app_icon.h"
#include "core/l10n/bi_text.h"

#include <QWidget>

// A translucent chip with an icon and a label, shown on the hero band. It has no action.
class BrandHeroChip : public QWidget {
  Q_OBJECT
 public:
  BrandHeroChip(AppIcon icon, BiText label, QWidget* parent = nullptr);

  void setLabel(BiText label);
  QString label() const { return m_label.text(); }
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  AppIcon m_icon;
  BiText m_label;
};
