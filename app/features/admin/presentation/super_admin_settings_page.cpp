/*
 * Lists the console's settings as tiles and runs the dialog that changes the administrator's
 * password. A tile either performs its own action or pushes its target screen, and a tile whose
 * target is not on show is left out. In the dialog, submit() checks the form, marks it busy and
 * starts _change(), which asks the session. A refusal goes back into the form; success emits
 * passwordChanged, which the page answers with a snack bar, and closes the dialog.
 */
#include "features/admin/presentation/super_admin_settings_page.h"

#include "core/auth/presentation/new_password_form.h"
#include "core/auth/session/auth_session_notifier.h"
#include "core/l10n/app_locale.h"
#include "core/l10n/locale_notifier.h"
#include "core/navigation/app_page_scaffold.h"
#include "core/routing/presentation/app_screens.h"
#include "core/theme/app_tokens.h"
#include "kit/async.h"
#include "kit/provider.h"
#include "kit/router.h"
#include "shared/widgets/app_list_tile.h"
#include "shared/widgets/app_snack_bar.h"
#include "shared/widgets/page_column.h"
#include "shared/widgets/page_title.h"

#include <QLineEdit>
#include <QVBoxLayout>

#include <functional>

namespace {

const QString kSuperAdminSettingsTag = QStringLiteral("SuperAdminSettingsPage");

}  // namespace

// The form has to exist before the AppDialog base is built, since it is the base's content, and
// m_form needs the same pointer. It is therefore created here and handed to the private
// constructor, which uses it for both.
ChangePasswordDialog::ChangePasswordDialog(kit::ProviderContainer& container, QWidget* parent)
    : ChangePasswordDialog(container, new NewPasswordForm, parent) {}

ChangePasswordDialog::ChangePasswordDialog(kit::ProviderContainer& container, NewPasswordForm* form,
                                           QWidget* parent)
    : AppDialog({.title = BiText("Change Password", "पासवर्ड बदलें"),
                 .content = form,
                 .buttons = {{.label = BiText("Cancel", "रद्द"), .name = QStringLiteral("cancelButton")},
                             {.label = BiText("Change", "बदलें"),
                              .tone = DialogTone::primary,
                              .name = QStringLiteral("changeButton"),
                              .closes = false}},
                 .name = QStringLiteral("changePassword"),
                 .minWidth = 380},
                parent),
      m_container(container),
      m_form(form) {
  // The answer "Change" keeps the dialog open: the check and the session decide when it closes.
  connect(this, &AppDialog::answered, this, [this](int index) {
    // The index follows the order of the button list: 0 is Cancel and 1 is Change, the same
    // numbers cancelButton() and changeButton() use.
    if (index == 1) submit();
  });
}

QLineEdit* ChangePasswordDialog::passwordField() const {
  return m_form->passwordField();
}

QLineEdit* ChangePasswordDialog::confirmField() const {
  return m_form->confirmField();
}

QString ChangePasswordDialog::errorText() const {
  return m_form->errorText();
}

void ChangePasswordDialog::_setError(std::optional<QString> error) {
  m_form->setError(std::move(error));
}

// Turns both buttons off while the session is being asked. The flag is kept besides that because
// submit() is public and can be called without the button.
void ChangePasswordDialog::_setBusy(bool busy) {
  m_busy = busy;
  changeButton()->setLoading(busy);
  cancelButton()->setEnabled(!busy);
  changeButton()->setEnabled(!busy);
}

void ChangePasswordDialog::submit() {
  if (m_busy) return;
  // A true answer from check() means the entry is not acceptable, so the session is not asked and
  // the dialog stays editable.
  if (m_form->check()) return;
  const QString password = m_form->password();
  _setBusy(true);
  // Clears the message of an earlier attempt, so that it does not stand there while the new one
  // runs.
  _setError(std::nullopt);
  kit::detached(_change(QPointer(this), &m_container, password), kSuperAdminSettingsTag);
}

// An empty `failure` means success. The session reports a refusal as text, which is shown as it
// is; an exception becomes one fixed sentence instead. The password is held by value, so it does
// not depend on the form during the wait.
QCoro::Task<> ChangePasswordDialog::_change(QPointer<ChangePasswordDialog> dialog,
                                            kit::ProviderContainer* container, QString password) {
  std::optional<QString> failure;
  try {
    failure = co_await container->read(authSessionProvider).changePassword(password);
  } catch (...) {
    failure = ::tr("Could not change the password.", "पासवर्ड नहीं बदल सका।");
  }
  // The dialog may have been destroyed or hidden during the wait. In either case the outcome is
  // not reported: no error is set and no signal is sent.
  if (!dialog || !dialog->isVisible()) co_return;
  if (failure) {
    // Makes the buttons usable again so that the user can correct the entry and retry. After
    // success this is not needed, as the dialog closes.
    dialog->_setBusy(false);
    dialog->_setError(*failure);
    co_return;
  }
  // Sent before accept(), because closing the dialog also sets off its deletion when
  // WA_DeleteOnClose is set, as the page does.
  emit dialog->passwordChanged();
  dialog->accept();
}


SuperAdminSettingsPage::SuperAdminSettingsPage(kit::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container) {
  setObjectName(QStringLiteral("SuperAdminSettingsPage"));
  auto* column = new PageColumn(
      {.width = PageColumn::Width::full, .spacing = 10, .name = QStringLiteral("consoleSettingsContent")});
  auto* heading = column->add(new PageTitle(BiText("System Settings", "सिस्टम सेटिंग्स")));
  heading->titleText()->setObjectName(QStringLiteral("settingsHeading"));
  column->addSpacing(AppSpace::xs);

  QPointer<SuperAdminSettingsPage> self(this);
  // Builds a tile's action from its target. The route is fixed now, but the router is looked up at
  // the tap; with the page gone or no router found, the tap does nothing.
  const auto push = [self](const ScreenTarget& target) {
    return [self, route = target.location()] {
      if (auto* router = self ? kit::AppRouter::of(self) : nullptr) router->push(route);
    };
  };
  // Lets the language action capture the container alone, without the page.
  kit::ProviderContainer* c = &m_container;
  struct Row {
    const char* name;
    AppIcon icon;
    BiText title;
    BiText subtitle;
    std::function<void()> action;  // none: the row opens `target`
    ScreenTarget target{};         // shown only once its screen is built
  };
  const Row rows[] = {
      {"tileSystem", AppIcons::tune, BiText("System Settings", "सिस्टम सेटिंग्स"),
       BiText("App configuration & API keys", "ऐप कॉन्फ़िग और API keys"), {}, "/settings"_screen},
      {"tileBranding", AppIcons::brandingWatermark,
       BiText("Branding & Print Templates", "ब्रांडिंग व प्रिंट टेम्पलेट"),
       BiText("Logo, ID, Certificate, Niyukti, Donation, Slip", "लोगो, आईडी, प्रमाण पत्र, नियुक्ति, दान, स्लिप"),
       {}, "/branding"_screen},
      {"tileLanguage", AppIcons::language, BiText("Language Settings", "भाषा सेटिंग्स"),
       BiText("Hindi / English toggle", "हिंदी / अंग्रेज़ी"),
       [c] { c->read(localeProvider).toggleLocale(); }},
      {"tileBackup", AppIcons::backup, BiText("Backup Settings", "बैकअप सेटिंग्स"),
       BiText("Data export & disaster recovery", "डेटा निर्यात और डिज़ास्टर रिकवरी"), {}, "/disaster_recovery"_screen},
      {"tileSecurity", AppIcons::shield, BiText("Security Settings", "सुरक्षा सेटिंग्स"),
       BiText("PIN, permissions, audit trail", "PIN, अनुमतियाँ, ऑडिट"),
       [self] {
         // This row has both an action and a target. The action wins at the tap, so the section is
         // opened with go() rather than push(); the target only decides whether the tile is shown.
         if (auto* router = self ? kit::AppRouter::of(self) : nullptr) router->go("/admin/security"_screen);
       },
       "/admin/security"_screen},
      {"tilePassword", AppIcons::password, BiText("Change Password", "पासवर्ड बदलें"),
       BiText("Update your login password", "अपना लॉगिन पासवर्ड बदलें"),
       [self] {
         if (self) self->_showChangePasswordDialog();
       }},
  };
  for (const Row& row : rows) {
    // A row without a target, such as tileLanguage or tilePassword, is not tested and is always
    // listed; tileBackup appears only if ScreenEntries shows its screen.
    if (!row.target.isEmpty() && !ScreenEntries::shows(row.target)) continue;
    column->add(
        new AppListTile(row.title, row.action ? row.action : push(row.target),
                        {.icon = row.icon, .lines = {row.subtitle}, .name = QString::fromLatin1(row.name)}));
  }
  column->addStretch(1);
  AppPageScaffold::fill(this, container, BiText("System Settings", "सिस्टम सेटिंग्स"), column, {.embedded = true});
}

// While a dialog is open, a further call returns that one instead of stacking a second. m_dialog
// is a QPointer, so it turns null once the closed dialog is deleted, and the next call starts with
// a fresh form.
ChangePasswordDialog* SuperAdminSettingsPage::_showChangePasswordDialog() {
  if (m_dialog) return m_dialog;
  auto* dialog = new ChangePasswordDialog(m_container, this);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setModal(true);
  QPointer<SuperAdminSettingsPage> self(this);
  connect(dialog, &ChangePasswordDialog::passwordChanged, this, [self] {
    if (self)
      AppSnackBar::show(self, ::tr("Password changed ✅", "पासवर्ड बदल गया ✅"),
                        {.background = AppColors::color(AppColors::success)});
  });
  m_dialog = dialog;
  // Unlike exec(), show() returns at once, so the caller gets the dialog while it is still open.
  dialog->show();
  return dialog;
}
