#pragma once

#include "shared/widgets/action_button.h"

#include <QWidget>

// One button of the variant `options.variant` names: filled is CommonPrimaryButton, outlined is
// CommonSecondaryButton (which ignores loading), text is AppTextButton.
class AppButton : public QWidget {
  Q_OBJECT
 public:
  AppButton(BiText label, std::function<void()> action, ButtonOptions options = {},
            QWidget* parent = nullptr);

  AppButtonVariant variant() const { return m_variant; }
  // The button it shows.
  ActionButton* button() const { return m_button; }
  void setLoading(bool loading) { m_button->setLoading(loading); }
  void setAction(std::function<void()> action) { m_button->setAction(std::move(action)); }
  void setLabel(BiText label) { m_button->setLabel(std::move(label)); }

 private:
  AppButtonVariant m_variant;
  ActionButton* m_button;
};

// A flat button of label (and icon) in its tone's colour, with a spinner while loading.
class AppTextButton : public ActionButton {
  Q_OBJECT
 public:
  AppTextButton(BiText label, std::function<void()> action, ButtonOptions options = {},
                QWidget* parent = nullptr);

 protected:
  qreal minHeight() const override { return options().height > 0 ? options().height : 48; }
  qreal padX() const override { return 12; }
  qreal spinnerSize() const override { return 20; }
  QFont labelFont() const override;
  void paintEvent(QPaintEvent* event) override;
};
