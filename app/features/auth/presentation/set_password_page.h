#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

class AppButton;
class CommonPrimaryButton;
class NewPasswordForm;
class Notice;

namespace kit {
class ProviderContainer;
}

// "/set_password": where the router holds a user whose login still has the temporary password the
// server made for it. The new password is asked twice, by the same rules as the console's dialog;
// once the session has changed it (and cleared the profile's flag), the router moves the user on.
// Offline it says that the password can be changed only online; logging out is always offered.
// No typed password stays in the page once the session has answered.
class SetPasswordPage : public QWidget {
  Q_OBJECT
 public:
  explicit SetPasswordPage(kit::ProviderContainer& container, QWidget* parent = nullptr);

  bool isBusy() const { return m_busy; }
  // Whether the session rests on cached data alone, so the form is closed.
  bool isOfflineShown() const { return m_offline; }
  QString errorText() const;
  NewPasswordForm* form() const { return m_form; }
  CommonPrimaryButton* saveButton() const { return m_save; }
  Notice* offlineNotice() const { return m_offlineNotice; }
  AppButton* logoutButton() const { return m_logout; }

  // The save button: check the two boxes, then ask the session.
  void submit();

 private:
  void _render();
  void _setBusy(bool busy);
  static QCoro::Task<> _replace(QPointer<SetPasswordPage> page, kit::ProviderContainer* container,
                                QString password);

  kit::ProviderContainer& m_container;
  bool m_busy = false;
  bool m_offline = false;
  NewPasswordForm* m_form = nullptr;
  CommonPrimaryButton* m_save = nullptr;
  Notice* m_offlineNotice = nullptr;
  AppButton* m_logout = nullptr;
};
