#pragma once

#include "core/l10n/bi_text.h"
#include "core/theme/app_icon.h"
#include "shared/widgets/app_card.h"

class AppText;
class BrandText;

// One figure of the teaching analytics: an icon in its accent, the value in large type and the label
// under it in small type (at most two lines).
class AnalyticsFigureCard : public AppCard {
  Q_OBJECT
 public:
  AnalyticsFigureCard(AppIcon icon, QRgb accent, BiText value, BiText label, QString name,
                      QWidget* parent = nullptr);

  QString value() const;
  QString label() const;

 private:
  AppText* m_value;
  BrandText* m_label;
};
