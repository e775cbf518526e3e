#pragma once

#include "shared/widgets/app_dialog.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <optional>

namespace kit {
class ProviderContainer;
}
class NewPasswordForm;
class QLineEdit;

// The change-password dialog of the console settings: the new password twice, checked here (at least six
// UTF-16 units, then equal) before the session is asked; a failure stays in the dialog.
class ChangePasswordDialog : public AppDialog {
  Q_OBJECT
 public:
  ChangePasswordDialog(kit::ProviderContainer& container, QWidget* parent);

  QLineEdit* passwordField() const;
  QLineEdit* confirmField() const;
  AppDialogButtonWidget* changeButton() const { return button(1); }
  AppDialogButtonWidget* cancelButton() const { return button(0); }
  bool isBusy() const { return m_busy; }
  QString errorText() const;

  // What "Change" does.
  void submit();

 signals:
  void passwordChanged();

 private:
  ChangePasswordDialog(kit::ProviderContainer& container, NewPasswordForm* form, QWidget* parent);
  static QCoro::Task<> _change(QPointer<ChangePasswordDialog> dialog, kit::ProviderContainer* container,
                               QString password);
  void _setBusy(bool busy);
  void _setError(std::optional<QString> error);

  kit::ProviderContainer& m_container;
  NewPasswordForm* m_form;
  bool m_busy = false;
};

// The console's settings section at "/admin/settings": tiles to the system's settings screens, the
// language switch, and the administrator's own password change.
class SuperAdminSettingsPage : public QWidget {
  Q_OBJECT
 public:
  explicit SuperAdminSettingsPage(kit::ProviderContainer& container, QWidget* parent = nullptr);

  // Opens the change-password dialog (non-modal to the test driver; modal to the user).
  ChangePasswordDialog* _showChangePasswordDialog();
  ChangePasswordDialog* openDialog() const { return m_dialog; }

 private:
  kit::ProviderContainer& m_container;
  QPointer<ChangePasswordDialog> m_dialog;
};
