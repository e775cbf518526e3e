#pragma once

#include "core/l10n/bi_text.h"

#include <QColor>
#include <QWidget>

// A number in a tinted circle with its label under it, in an accent colour.
class StatBubble : public QWidget {
  Q_OBJECT
 public:
  StatBubble(BiText value, BiText label, QColor accent, QWidget* parent = nullptr);

  QString value() const { return m_value.text(); }
  QString label() const { return m_label.text(); }
  QColor accent() const { return m_accent; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  qreal _diameter() const;
  QFont _labelFont() const;

  BiText m_value;
  BiText m_label;
  QColor m_accent;
};
