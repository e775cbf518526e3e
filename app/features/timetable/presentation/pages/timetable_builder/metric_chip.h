#pragma once

#include "core/l10n/bi_text.h"
#include "shared/widgets/app_card.h"

class AppText;

// A small figure tile: the value in bold over its label, on a pale brand tint with rounded corners.
class MetricChip : public AppCard {
  Q_OBJECT
 public:
  MetricChip(BiText label, BiText value, QWidget* parent = nullptr);

  QString labelText() const;
  QString valueText() const;

 private:
  AppText* m_label = nullptr;
  AppText* m_value = nullptr;
};
