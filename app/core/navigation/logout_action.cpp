#include "core/navigation/logout_action.h"

#include "core/auth/session/auth_session_notifier.h"
#include "core/l10n/app_locale.h"
#include "core/logging/app_logger.h"
#include "kit/async.h"
#include "kit/provider.h"
#include "kit/router.h"
#include "shared/widgets/app_dialog.h"

#include <QPointer>

namespace {
const QString kTag = QStringLiteral("LogoutAction");
}  // namespace

QCoro::Task<> LogoutAction::confirmAndLogout(kit::ProviderContainer& container, QWidget* context,
                                             std::optional<QString> title) {
  QPointer<QWidget> caller = context;
  if (!caller) co_return;

  // The two answers stay English in both languages.
  AppDialog::Options options{
      .title = title ? BiText(*title) : BiText("Logout?", "लॉगआउट"),
      .body = BiText("Do you want to logout?", "क्या आप लॉगआउट करना चाहते हैं?"),
      .buttons = {{.label = BiText("Cancel"), .name = QStringLiteral("logoutCancel")},
                  {.label = BiText("Logout"),
                   .tone = DialogTone::danger,
                   .name = QStringLiteral("logoutConfirm")}},
      .name = QStringLiteral("logout"),
  };
  AppDialog* dialog = AppDialog::open(caller, std::move(options));
  kit::Future<bool> answer;
  QObject::connect(dialog, &QDialog::finished, dialog,
                   [answer, dialog](int) mutable { answer.complete(dialog->answer() == 1); });
  // A dialog that goes away without an answer (its window closed) counts as no.
  QObject::connect(dialog, &QObject::destroyed, [answer]() mutable { answer.complete(false); });
  QObject::connect(caller, &QObject::destroyed, dialog, &QDialog::reject);

  const bool confirmed = co_await answer;
  if (!confirmed || !caller) co_return;

  try {
    co_await container.read(authSessionProvider).signOut();
  } catch (const std::exception& e) {
    // The session's sign-out swallows its own failures; anything else still must not keep the user in.
    AppLogger::error(QStringLiteral("sign-out failed"), kTag, QString::fromUtf8(e.what()));
  }
  if (!caller) co_return;
  if (kit::AppRouter* router = kit::AppRouter::of(caller)) router->go(QStringLiteral("/login"));
}
