#pragma once

#include "shared/widgets/app_chip.h"

// One count of a drive card: label + ": " + count in its colour, on a light tint of it with a thin border.
class CountBadge : public AppChip {
  Q_OBJECT
 public:
  CountBadge(QString english, QString hindi, int count, QRgb color, QWidget* parent = nullptr);

  int count() const { return m_count; }
  QRgb color() const { return m_color; }
  void setCount(int count);

 private:
  QString m_english;
  QString m_hindi;
  int m_count;
  QRgb m_color;
};
