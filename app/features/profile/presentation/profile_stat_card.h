#pragma once

#include "core/l10n/bi_text.h"
#include "shared/widgets/app_card.h"

class AppText;

// One figure of the profile: a symbol, the value in large bold type and its label in small grey type.
class ProfileStatCard : public AppCard {
  Q_OBJECT
 public:
  ProfileStatCard(QString symbol, BiText label, QWidget* parent = nullptr);

  void setValue(const QString& value);
  QString value() const;
  QString label() const;

 private:
  AppText* m_valueText;
  AppText* m_labelText;
};
