/*
 * Builds two password boxes above a message label and keeps that label in step with the last
 * broken rule or outside answer. check() hands both texts to NewPasswordRules and shows what it
 * returns, while setError() shows a text from the caller. Both go through _show, which changes
 * text and visibility together.
 */
#include "core/auth/presentation/new_password_form.h"

#include "core/auth/domain/new_password_rules.h"
#include "core/theme/app_tokens.h"
#include "shared/widgets/app_text.h"
#include "shared/widgets/text_field.h"

#include <QLineEdit>
#include <QVBoxLayout>

NewPasswordForm::NewPasswordForm(QWidget* parent)
    : QWidget(parent),
      m_password(new TextField({.hint = BiText("New password (min 6)", "नया पासवर्ड (न्यूनतम 6)"),
                                .password = true,
                                .name = QStringLiteral("newPassword")})),
      m_confirm(new TextField({.hint = BiText("Confirm password", "पासवर्ड दोबारा"),
                               .password = true,
                               .name = QStringLiteral("confirmPassword")})),
      m_error(new AppText({}, {.role = AppType::caption.weighted(400).textScaleOnly(),
                               .color = AppColors::danger,
                               .name = QStringLiteral("passwordError")})) {
  setObjectName(QStringLiteral("newPasswordForm"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(AppSpace::m);
  m_error->hide();
  column->addWidget(m_password);
  column->addWidget(m_confirm);
  column->addWidget(m_error);
}

QString NewPasswordForm::password() const {
  return m_password->text();
}

std::optional<BiText> NewPasswordForm::check() {
  std::optional<BiText> broken = NewPasswordRules::check(m_password->text(), m_confirm->text());
  // A passing check leaves the label as it was; setError(std::nullopt) is the call that hides it.
  if (broken) _show(broken);
  return broken;
}

void NewPasswordForm::setError(std::optional<QString> error) {
  _show(error ? std::optional<BiText>(BiText(*error)) : std::nullopt);
}

void NewPasswordForm::_show(std::optional<BiText> message) {
  m_error->setText(message.value_or(BiText()));
  m_error->setVisible(message.has_value());
}

QString NewPasswordForm::errorText() const {
  // isHidden() reads the label's own flag, so a message is reported even while the form is not on
  // screen, where isVisible() would be false.
  return m_error->isHidden() ? QString() : m_error->text();
}

void NewPasswordForm::setInputEnabled(bool enabled) {
  m_password->setEnabled(enabled);
  m_confirm->setEnabled(enabled);
}

void NewPasswordForm::clear() {
  // Only the boxes are emptied; a message under them stays.
  m_password->setText(QString());
  m_confirm->setText(QString());
}

QLineEdit* NewPasswordForm::passwordField() const {
  return m_password->edit();
}

QLineEdit* NewPasswordForm::confirmField() const {
  return m_confirm->edit();
}
