#pragma once

#include "core/l10n/bi_text.h"

#include <QString>
#include <QWidget>

#include <optional>

class AppText;
class QLineEdit;
class TextField;

// The new password typed twice, with the message of the last check or answer under the two boxes: the
// console's change-password dialog and the first sign-in's page ask the same way.
class NewPasswordForm : public QWidget {
  Q_OBJECT
 public:
  explicit NewPasswordForm(QWidget* parent = nullptr);

  // Exactly as typed: blanks are part of a password.
  QString password() const;
  // The message of the first rule the two boxes break (and shows it); none when they hold.
  std::optional<BiText> check();
  // Shows the answer of the session (in the language it was given), or hides the message.
  void setError(std::optional<QString> error);
  QString errorText() const;
  void setInputEnabled(bool enabled);
  // Empties both boxes, so that no password stays in the form after it was sent.
  void clear();

  QLineEdit* passwordField() const;
  QLineEdit* confirmField() const;

 private:
  void _show(std::optional<BiText> message);

  TextField* m_password;
  TextField* m_confirm;
  AppText* m_error;
};
