#pragma once

#include "core/l10n/bi_text.h"

#include <QAbstractButton>

// One of the two equal mode chips over the login form: white with dark text when it is the current
// mode, translucent with white text otherwise.
class LoginModeChip : public QAbstractButton {
  Q_OBJECT
 public:
  explicit LoginModeChip(BiText label, QWidget* parent = nullptr);

  void setSelected(bool selected);
  bool isSelected() const { return m_selected; }
  QString label() const { return m_label.text(); }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QFont labelFont() const;

  BiText m_label;
  bool m_selected = false;
};
