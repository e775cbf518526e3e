#include "core/navigation/logout_action.h"

#include "core/auth/session/auth_session_notifier.h"
#include "core/l10n/app_locale.h"
#include "core/logging/app_logger.h"
#include "kit/async.h"
#include "kit/provider.h"
#include "kit/router.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString kTag = QStringLiteral("LogoutAction");

// The confirmation dialog; answers true only through its "Logout" button.
QDialog* buildDialog(QWidget* parent, const QString& titleText) {
  auto* dialog = new QDialog(parent);
  dialog->setObjectName(QStringLiteral("logoutDialog"));
  dialog->setModal(true);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setWindowTitle(titleText);
  dialog->setStyleSheet(
      QStringLiteral("QDialog { background: white; }"
                     "QLabel#logoutTitle { color: #15233D; font-size: 20px; font-weight: 700; }"
                     "QLabel#logoutText { color: #44536D; font-size: 14px; }"
                     "QPushButton { min-height: 40px; min-width: 88px; border-radius: 12px; padding: 0 18px;"
                     " font-size: 15px; font-weight: 600; }"
                     "QPushButton#logoutCancel { color: #0D47A1; background: transparent; border: none; }"
                     "QPushButton#logoutCancel:hover { background: #E8F0FB; }"
                     "QPushButton#logoutConfirm { color: white; background: #C62828; border: none; }"
                     "QPushButton#logoutConfirm:hover { background: #B71C1C; }"));

  auto* layout = new QVBoxLayout(dialog);
  layout->setContentsMargins(24, 24, 24, 16);
  layout->setSpacing(16);
  auto* title = new QLabel(titleText, dialog);
  title->setObjectName(QStringLiteral("logoutTitle"));
  title->setTextFormat(Qt::PlainText);
  auto* text = new QLabel(::tr("Do you want to logout?", "क्या आप लॉगआउट करना चाहते हैं?"), dialog);
  text->setObjectName(QStringLiteral("logoutText"));
  text->setTextFormat(Qt::PlainText);
  text->setWordWrap(true);
  layout->addWidget(title);
  layout->addWidget(text);

  // These two labels stay English in both languages.
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), dialog);
  cancel->setObjectName(QStringLiteral("logoutCancel"));
  cancel->setAutoDefault(false);
  auto* confirm = new QPushButton(QStringLiteral("Logout"), dialog);
  confirm->setObjectName(QStringLiteral("logoutConfirm"));
  confirm->setAutoDefault(false);
  QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
  QObject::connect(confirm, &QPushButton::clicked, dialog, &QDialog::accept);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(cancel);
  buttons->addWidget(confirm);
  layout->addLayout(buttons);
  dialog->setMinimumWidth(320);
  return dialog;
}

}  // namespace

QCoro::Task<> LogoutAction::confirmAndLogout(QWidget* context, std::optional<QString> title) {
  QPointer<QWidget> caller = context;
  if (!caller) co_return;

  kit::Future<bool> answer;
  QDialog* dialog = buildDialog(caller->window(), title ? *title : ::tr("Logout?", "लॉगआउट"));
  QObject::connect(dialog, &QDialog::finished, dialog,
                   [answer](int result) mutable { answer.complete(result == QDialog::Accepted); });
  // A dialog that goes away without an answer (its window closed) counts as no.
  QObject::connect(dialog, &QObject::destroyed, [answer]() mutable { answer.complete(false); });
  QObject::connect(caller, &QObject::destroyed, dialog, &QDialog::reject);
  dialog->open();

  const bool confirmed = co_await answer;
  if (!confirmed || !caller) co_return;

  if (kit::ProviderContainer* container = kit::ProviderContainer::current()) {
    try {
      co_await container->read(authSessionProvider).signOut();
    } catch (const std::exception& e) {
      // The session's sign-out swallows its own failures; anything else still must not keep the user in.
      AppLogger::error(QStringLiteral("sign-out failed"), kTag, QString::fromUtf8(e.what()));
    }
  }
  if (!caller) co_return;
  if (kit::AppRouter* router = kit::AppRouter::of(caller)) router->go(QStringLiteral("/login"));
}
