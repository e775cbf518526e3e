#pragma once

#include "shared/widgets/action_button.h"

#include <QWidget>

enum class AppButtonVariant { filled, outlined, text };

// One button of a chosen variant: filled is CommonPrimaryButton, outlined is CommonSecondaryButton (which
// ignores loading), text is a flat text button with a spinner while loading.
class AppButton : public QWidget {
  Q_OBJECT
 public:
  AppButton(BiText label, std::function<void()> action, bool loading = false, bool fullWidth = false,
            AppButtonVariant variant = AppButtonVariant::filled, std::optional<AppIcon> icon = std::nullopt,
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

// The text variant of AppButton.
class AppTextButton : public ActionButton {
  Q_OBJECT
 public:
  AppTextButton(BiText label, std::function<void()> action, bool loading = false, bool fullWidth = false,
                std::optional<AppIcon> icon = std::nullopt, QWidget* parent = nullptr);

 protected:
  qreal minHeight() const override { return 48; }
  qreal padX() const override { return 12; }
  qreal spinnerSize() const override { return 20; }
  QFont labelFont() const override;
  void paintEvent(QPaintEvent* event) override;
};
