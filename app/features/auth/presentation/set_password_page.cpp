/*
 * Builds a page on which a user replaces a temporary password, and sends the new one to the
 * session. Two flags drive it: m_offline, read from the session, and m_busy, set while a request
 * runs; _render derives the state of the form, the notice and the button action from them. submit
 * checks the form and starts _replace, which waits for the session and then resets the page.
 * Success causes no navigation here.
 */
#include "features/auth/presentation/set_password_page.h"

#include "core/auth/presentation/new_password_form.h"
#include "core/auth/session/auth_session_notifier.h"
#include "core/navigation/app_page_scaffold.h"
#include "core/navigation/logout_action.h"
#include "core/theme/app_icon.h"
#include "kit/async.h"
#include "kit/provider.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/app_text.h"
#include "shared/widgets/common_primary_button.h"
#include "shared/widgets/notice.h"
#include "shared/widgets/page_column.h"
#include "shared/widgets/section_card.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {
const QString kSetPasswordTag = QStringLiteral("SetPasswordPage");
}  // namespace


SetPasswordPage::SetPasswordPage(kit::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container) {
  setObjectName(QStringLiteral("SetPasswordPage"));
  auto* column =
      new PageColumn({.width = PageColumn::Width::card, .name = QStringLiteral("setPasswordContent")});

  auto* content = new QWidget;
  auto* layout = new QVBoxLayout(content);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(AppSpace::m);
  layout->addWidget(new AppText(
      BiText("You signed in with a temporary password that your administrator was shown. Choose a password "
             "of your own before you go on; the temporary one then stops working.",
             "आपने अस्थायी पासवर्ड से लॉगिन किया है, जो आपके एडमिन ने देखा था। आगे बढ़ने से पहले अपना पासवर्ड "
             "बनाएँ; उसके बाद अस्थायी पासवर्ड काम नहीं करेगा।"),
      {.role = AppType::body,
       .color = AppColors::secondaryText,
       .name = QStringLiteral("setPasswordIntro")}));
  // The notice is created without a message; _render sets or removes it as the session goes
  // offline or online.
  m_offlineNotice = new Notice({.tone = NoticeTone::warning, .name = QStringLiteral("setPasswordOffline")});
  layout->addWidget(m_offlineNotice);
  m_form = new NewPasswordForm;
  layout->addWidget(m_form);
  m_save = new CommonPrimaryButton(BiText("Save password", "पासवर्ड सहेजें"), [this] { submit(); },
                                   {.fullWidth = true, .icon = AppIcons::lock});
  m_save->setObjectName(QStringLiteral("savePasswordButton"));
  layout->addWidget(m_save);
  auto* logoutRow = new QHBoxLayout;
  logoutRow->addStretch(1);
  // Signing out is the only other way off this page; it asks first, as every logout does.
  m_logout = new AppButton(
      BiText("Logout", "लॉगआउट"),
      [this] { kit::detached(LogoutAction::confirmAndLogout(m_container, this), kSetPasswordTag); },
      {.icon = AppIcons::logout, .tone = ButtonTone::danger, .variant = AppButtonVariant::outlined});
  m_logout->setObjectName(QStringLiteral("setPasswordLogout"));
  logoutRow->addWidget(m_logout);
  layout->addLayout(logoutRow);

  column->add(new SectionCard({.title = BiText("Set your own password", "अपना पासवर्ड बनाएँ"),
                               .icon = AppIcons::password,
                               .name = QStringLiteral("setPasswordCard")},
                              content));
  column->addStretch(1);
  // No drawer and no way back: this page is the only place until the password is set or the user logs out.
  AppPageScaffold::fill(this, container, BiText("Set your password", "पासवर्ड बनाएँ"), column,
                        {.showBackButton = false, .showDrawer = false});

  // Enter works in either box. It bypasses the save button, so submit checks the busy and offline
  // flags itself.
  connect(m_form->passwordField(), &QLineEdit::returnPressed, this, [this] { submit(); });
  connect(m_form->confirmField(), &QLineEdit::returnPressed, this, [this] { submit(); });
  m_container.listen(authSessionProvider, this, [this] { _render(); });
  // The listener handles later session changes; this call sets the state the page opens with. It
  // comes last because _render uses m_form, m_save and m_offlineNotice.
  _render();
}

QString SetPasswordPage::errorText() const {
  return m_form->errorText();
}

// Recomputes everything from the two flags, so it can run at any time, even when the session
// changes during a request: the input then stays closed because m_busy is still set.
void SetPasswordPage::_render() {
  m_offline = m_container.read(authSessionProvider).state().isOfflineSession;
  m_offlineNotice->setMessage(
      m_offline ? std::optional<BiText>(BiText(AuthSessionNotifier::offlinePasswordChangeMessage()))
                : std::nullopt);
  m_form->setInputEnabled(!m_offline && !m_busy);
  // Offline the button gets an empty function, so it has nothing to call; the real action returns
  // with the connection.
  m_save->setAction(m_offline ? std::function<void()>() : [this] { submit(); });
}

void SetPasswordPage::_setBusy(bool busy) {
  m_busy = busy;
  m_save->setLoading(busy);
  // The input state depends on m_busy too, so the flag has to be stored before this call.
  _render();
}

void SetPasswordPage::submit() {
  if (m_busy || m_offline) return;
  // A true result from check() ends the attempt before the page becomes busy, so the boxes stay
  // open for correction.
  if (m_form->check()) return;
  const QString password = m_form->password();
  _setBusy(true);
  m_form->setError(std::nullopt);
  kit::detached(_replace(QPointer(this), &m_container, password), kSetPasswordTag);
}

// The container is passed separately from the page, so the session is reached without touching a
// page that may be gone. The password is the coroutine's own copy and is moved on to the session.
QCoro::Task<> SetPasswordPage::_replace(QPointer<SetPasswordPage> page, kit::ProviderContainer* container,
                                        QString password) {
  std::optional<QString> failure;
  try {
    failure = co_await container->read(authSessionProvider).replaceTemporaryPassword(std::move(password));
  } catch (...) {
    // An exception becomes a general message, so the steps below run after it as after an ordinary
    // failure.
    failure = ::tr("Could not change the password.", "पासवर्ड नहीं बदल सका।");
  }
  // Past this point the page is used directly, so it must have survived the wait.
  if (!page) co_return;
  // Typed again after a failure: the page keeps no password once the session has answered.
  page->m_form->clear();
  page->_setBusy(false);
  // On success the value is empty and removes the message; otherwise the reason appears above
  // boxes that are already cleared and open again.
  page->m_form->setError(failure);
}
