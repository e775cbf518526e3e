/*
 * Shows one card per ready-made template and assigns a template to a user in two steps. Pressing
 * "Assign" on a card reads the users the administrator can reach, narrows them to those who may be
 * offered, and opens a dialog with a choice of user. Confirming there calls the permission
 * service; a refusal is shown in the dialog, which stays open, and success closes it. Both steps
 * run as detached coroutines, so after each wait they test whether the widget they need still
 * exists.
 */
#include "features/admin/presentation/permission_templates_tab.h"

#include "core/admin/domain/admin_access.h"
#include "core/admin/domain/permission_templates.h"
#include "core/admin/services/granular_permission_service.h"
#include "core/theme/app_tokens.h"
#include "features/admin/presentation/admin_refusal.h"
#include "features/admin/presentation/admin_user_reads.h"
#include "kit/async.h"
#include "kit/provider.h"
#include "shared/widgets/app_card.h"
#include "shared/widgets/app_dialog.h"
#include "shared/widgets/app_text.h"
#include "shared/widgets/common_secondary_button.h"
#include "shared/widgets/notice.h"
#include "shared/widgets/page_column.h"
#include "shared/widgets/select_box.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

const QString kTemplatesTag = QStringLiteral("PermissionTemplatesTab");

}  // namespace

PermissionTemplatesTab::PermissionTemplatesTab(kit::ProviderContainer& container, AppUser actor,
                                               QString schoolId, QWidget* parent)
    : QWidget(parent), m_container(container), m_actor(std::move(actor)), m_school(std::move(schoolId)) {
  setObjectName(QStringLiteral("templatesTab"));
  auto* l = new QVBoxLayout(this);
  l->setContentsMargins(0, 0, 0, 0);
  auto* column =
      new PageColumn({.width = PageColumn::Width::extraWide, .name = QStringLiteral("templatesList")});
  for (const PermissionTemplate& t : PermissionTemplates::all()) {
    auto* card = new AppCard({.name = QStringLiteral("templateCard")});
    // Carries the template's id on the widget, since all the cards share one object name.
    card->setProperty("templateId", t.id);
    auto* row = new QHBoxLayout;
    row->setSpacing(AppSpace::m);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(AppSpace::xxs);
    texts->addWidget(
        new AppText(BiText(t.name + QStringLiteral(" / ") + t.nameHi),
                    {.role = AppType::bodyLarge.weighted(700), .name = QStringLiteral("templateTitle")}));
    texts->addWidget(
        new AppText(BiText(QString::number(t.permissions.size()) + QStringLiteral(" permissions")),
                    {.role = AppType::caption,
                     .color = AppColors::secondaryText,
                     .name = QStringLiteral("templateCount")}));
    row->addLayout(texts, 1);
    // Copied for the button's action, which runs long after the loop variable has gone.
    const QString id = t.id;
    auto* assignButton = new CommonSecondaryButton(
        BiText("Assign"), [this, id] { kit::detached(assign(id), kTemplatesTag); }, {});
    assignButton->setObjectName(QStringLiteral("templateAssign"));
    row->addWidget(assignButton, 0, Qt::AlignVCenter);
    card->column()->addLayout(row);
    m_cards << card;
    column->add(card);
  }
  column->addStretch(1);
  l->addWidget(column);
}

// Keeps a user only if both tests pass: the user's stored school is this one and the actor may
// manage them. An administrator with users in schools A and B who works in A is offered only those
// of A. The order of `all` is kept.
QList<ManagedUser> PermissionTemplatesTab::offerable(const AppUser& actor, const QString& schoolId,
                                                     const QList<ManagedUser>& all) {
  QList<ManagedUser> out;
  for (const ManagedUser& u : all) {
    if (u.storedSchoolId() == schoolId && AdminAccess::mayManage(actor, u)) out << u;
  }
  return out;
}

QCoro::Task<> PermissionTemplatesTab::assign(QString templateId) {
  // A press during a running read is dropped, whichever card it came from; otherwise two reads
  // could end in two dialogs.
  if (m_reading) co_return;
  m_reading = true;
  // Made before the wait, because afterwards `this` may be gone and only the QPointer can tell.
  const QPointer<PermissionTemplatesTab> self(this);
  const AppUser actor = m_actor;
  const AdminUserReads::Result read = co_await AdminUserReads::reachable(m_container, actor);
  if (!self) co_return;
  // Cleared before the result is looked at, so the ways out below all leave the cards usable
  // again.
  m_reading = false;
  if (read.failure) {
    AdminRefusal::show(this, *read.failure);
    co_return;
  }
  const QList<ManagedUser> offered = offerable(actor, m_school, read.users);
  // Nobody to offer: nothing opens and nothing is said.
  if (offered.isEmpty()) co_return;
  _openDialog(templateId, offered);
}

// `users` must not be empty, since the first one is preselected; assign returns early when nobody
// can be offered.
void PermissionTemplatesTab::_openDialog(const QString& templateId, const QList<ManagedUser>& users) {
  auto* content = new QWidget;
  auto* l = new QVBoxLayout(content);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(AppSpace::m);
  auto* who = new SelectBox({.name = QStringLiteral("templateUser")});
  QList<SelectOption> choices;
  // The uid is the value of the choice and the name only its label, so two users with the same
  // name remain separate choices.
  for (const ManagedUser& u : users) choices << SelectOption{u.uid, BiText(u.name)};
  who->setChoices(choices, users.first().uid);
  l->addWidget(who);
  l->addWidget(AdminRefusal::dialogNotice(QStringLiteral("templateRefusal")));
  // Closed by dismissing it; there is no cancel button.
  AppDialog* dialog = AppDialog::open(this, {.title = BiText("Assign Template"),
                                             .content = content,
                                             .buttons = {{.label = BiText("Assign"),
                                                          .tone = DialogTone::primary,
                                                          .name = QStringLiteral("templateAssignConfirm"),
                                                          .closes = false}},
                                             .name = QStringLiteral("assignTemplate"),
                                             .minWidth = 400});
  const QPointer<PermissionTemplatesTab> self(this);
  const QPointer<AppDialog> guard(dialog);
  // The dialog is the context object, so the connection ends with it, and the select box the
  // lambda uses sits in the dialog's content. Capturing by copy also copies the template id,
  // although it came in as a reference.
  connect(dialog, &AppDialog::answered, dialog, [=](int index) {
    // Index 0 is the one button, "Assign"; any other answer sends nothing.
    if (index != 0 || !self || !guard) return;
    const std::optional<QString> uid = who->value();
    if (!uid) return;
    // Removes the refusal of an earlier try, so that it does not stand there while the new one
    // runs.
    guard->findChild<Notice*>(QStringLiteral("templateRefusal"))->setMessage(std::nullopt);
    guard->button(0)->setLoading(true);
    // The button does not close the dialog by itself, so the dialog stays up during the call and
    // _assign decides what happens to it.
    kit::detached(_assign(self, guard, *uid, templateId), kTemplatesTag);
  });
}

// Static, with the ids taken by value, so it can finish even if the tab or the dialog is destroyed
// during the call. The tab is read only before the first co_await, when the task is still running
// inside the dialog's signal.
QCoro::Task<> PermissionTemplatesTab::_assign(QPointer<PermissionTemplatesTab> tab,
                                              QPointer<AppDialog> dialog, QString uid, QString templateId) {
  GranularPermissionService& service = tab->m_container.read(granularPermissionServiceProvider);
  const AppUser actor = tab->m_actor;
  std::optional<QString> failure;
  try {
    co_await service.assignTemplateToUser(actor, uid, templateId);
  } catch (...) {
    failure = AdminRefusal::text(std::current_exception());
  }
  // Only the dialog is tested, because nothing below uses the tab. If the dialog was dismissed
  // during the call, the assignment is not called back and its outcome goes unreported.
  if (!dialog) co_return;
  dialog->button(0)->setLoading(false);
  if (failure) {
    // The user's choice is left as it was, so the administrator can pick somebody else or press
    // "Assign" again.
    AdminRefusal::showIn(dialog->findChild<Notice*>(QStringLiteral("templateRefusal")), *failure);
    co_return;
  }
  dialog->accept();
}
