#pragma once

#include "core/l10n/bi_text.h"

#include <QWidget>

class QLabel;

// One figure of the profile: a symbol, the value in large bold type and its label in small grey type.
class ProfileStatCard : public QWidget {
  Q_OBJECT
 public:
  ProfileStatCard(QString symbol, BiText label, QWidget* parent = nullptr);

  void setValue(const QString& value);
  QString value() const;
  QString label() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  BiText m_label;
  QLabel* m_valueText;
  QLabel* m_labelText;
};
