#pragma once

#include "core/l10n/bi_text.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

class ActionButton;
class BrandText;
class FormField;
class ChoiceChip;
class Notice;
class PageColumn;
class QLineEdit;
class SelectBox;
class TextField;

namespace kit {
class ProviderContainer;
}

// The full-screen sign-in form of "/login": log in with a mobile number or e-mail, or create a public
// account, and ask for a password reset. It only calls the session and shows its answer; the router
// leaves the page once the session is authenticated.
class LoginPage : public QWidget {
  Q_OBJECT
 public:
  enum class Mode { logIn, newAccount };

  // Reads its services from the application's provider container.
  explicit LoginPage(kit::ProviderContainer& container, QWidget* parent = nullptr);
  ~LoginPage() override;

  // The values a new account can choose, "Class 6" to "Class 12".
  static QStringList classValues();

  Mode mode() const { return m_mode; }
  bool isBusy() const { return m_busy; }
  std::optional<QString> errorText() const { return m_error; }
  QString chosenClass() const { return m_chosenClass; }

  // What the mode chips do: switch to `mode` (keeping every typed text) and clear the error.
  void selectMode(Mode mode);
  // The main button: check the mode's fields, then log in or create the account.
  void submit();
  // "Forgot password?": send a reset link to the e-mail typed as identifier.
  void forgotPassword();

 private:
  void _build();
  TextField* _addField(const char* name, BiText label, BiText hint, bool password = false);
  void _applyMode();
  bool _validate();
  void _setBusy(bool busy);
  void _setError(std::optional<QString> error);
  void _run(QCoro::Task<std::optional<QString>> operation, std::optional<QString> resetEmail);
  static QCoro::Task<> _await(QPointer<LoginPage> page, QCoro::Task<std::optional<QString>> operation,
                              std::optional<QString> resetEmail);
  void _finish(std::optional<QString> answer, const std::optional<QString>& resetEmail);

  kit::ProviderContainer& m_container;
  Mode m_mode = Mode::logIn;
  bool m_busy = false;
  std::optional<QString> m_error;
  QString m_chosenClass = QStringLiteral("Class 10");

  PageColumn* m_column = nullptr;
  BrandText* m_title = nullptr;
  BrandText* m_subtitle = nullptr;
  ChoiceChip* m_logInChip = nullptr;
  ChoiceChip* m_newAccountChip = nullptr;
  Notice* m_errorBox = nullptr;
  TextField* m_identifier = nullptr;
  TextField* m_name = nullptr;
  TextField* m_mobile = nullptr;
  TextField* m_email = nullptr;
  TextField* m_password = nullptr;
  SelectBox* m_class = nullptr;
  ActionButton* m_mainButton = nullptr;
  ActionButton* m_forgot = nullptr;
};
