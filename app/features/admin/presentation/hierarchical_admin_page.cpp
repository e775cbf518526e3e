/*
 * Builds the administration screen for the signed-in user: four tabs, or a refusal if the role has
 * no access. The constructor and the listener on the user both lead to `_build`, which drops the
 * old frame and creates everything anew for the current `m_actor`. `openRequestDialog` collects a
 * name, an email and a role, and the detached `_submit` sends them to the service. The dialog
 * stays open until the service accepts, so a refusal can be shown inside it.
 */
#include "features/admin/presentation/hierarchical_admin_page.h"

#include "core/admin/services/hierarchical_admin_service.h"
#include "core/auth/domain/role_hierarchy.h"
#include "core/auth/session/auth_session_notifier.h"
#include "core/navigation/app_page_scaffold.h"
#include "core/theme/app_tokens.h"
#include "features/admin/presentation/admin_refusal.h"
#include "features/admin/presentation/admin_role_display.h"
#include "shared/widgets/admin_tab_frame.h"
#include "features/admin/presentation/admin_user_reads.h"
#include "features/admin/presentation/approval_queue_tab.h"
#include "features/admin/presentation/hierarchy_tree_tab.h"
#include "features/admin/presentation/permission_matrix_tab.h"
#include "features/admin/presentation/role_management_tab.h"
#include "kit/async.h"
#include "kit/provider.h"
#include "shared/widgets/app_dialog.h"
#include "shared/widgets/app_text.h"
#include "shared/widgets/common_primary_button.h"
#include "shared/widgets/notice.h"
#include "shared/widgets/page_column.h"
#include "shared/widgets/select_box.h"
#include "shared/widgets/text_field.h"

#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

namespace {

const QString kHierarchicalAdminTag = QStringLiteral("HierarchicalAdminPage");

}  // namespace

HierarchicalAdminPage::HierarchicalAdminPage(kit::ProviderContainer& container, Options options,
                                             QWidget* parent)
    : QWidget(parent), m_container(container), m_options(options) {
  setObjectName(QStringLiteral("HierarchicalAdminPage"));
  // Must come before `_build`, which decides on access by this profile and hands it to the tabs.
  m_actor = m_container.read(currentUserProvider);
  _build();
  m_container.listen(currentUserProvider, this, [this] {
    const AppUser now = m_container.read(currentUserProvider);
    // A rebuild replaces every tab and loses what was open or typed in them, so it runs only when
    // a compared field differs from the profile last built for.
    if (AdminUserReads::sameActor(now, m_actor)) return;
    m_actor = now;
    _build();
  });
}

void HierarchicalAdminPage::_build() {
  if (m_frame) {
    // `deleteLater` waits for the event loop, so the old frame is hidden now to keep it from
    // showing together with the new one. The delay also lets a handler of one of its widgets
    // finish if that led here.
    m_frame->hide();
    m_frame->deleteLater();
  }
  // These pointers refer to widgets of the old frame. Clearing them first also leaves them null
  // when access is denied below.
  m_tabs = nullptr;
  m_roles = nullptr;
  m_matrix = nullptr;
  m_approvals = nullptr;
  m_tree = nullptr;
  m_createAdmin = nullptr;
  // Decided anew on each build, so a change of role can switch between the refusal and the tabs in
  // both directions.
  m_denied = !RoleHierarchy::canAccessHierarchicalAdmin(m_actor.role);
  if (m_denied) {
    _buildDenied();
    return;
  }
  m_roles = new RoleManagementTab(m_container, m_actor);
  m_matrix = new PermissionMatrixTab;
  m_approvals = new ApprovalQueueTab(m_container, m_actor);
  m_tree = new HierarchyTreeTab(m_container, m_actor);
  // An actor with no role to assign gets no button; `m_createAdmin` then stays null and is passed
  // to the frame as such.
  if (!RoleHierarchy::assignableRoles(m_actor.role).isEmpty()) {
    auto* button = new CommonPrimaryButton(BiText("Create Admin", "एडमिन बनाएं"),
                                           [this] { openRequestDialog(); }, {.icon = AppIcons::personAdd});
    button->setObjectName(QStringLiteral("createAdminButton"));
    m_createAdmin = button;
  }
  const AdminTabFrame::Parts parts =
      AdminTabFrame::fill(this, m_container, BiText("Hierarchical Admin", "पदानुक्रमित प्रशासन"),
                          {{BiText("Roles", "भूमिकाएँ"), m_roles},
                           {BiText("Matrix", "मैट्रिक्स"), m_matrix},
                           {BiText("Approvals", "स्वीकृति"), m_approvals},
                           {BiText("Tree", "वृक्ष"), m_tree}},
                          {.inConsole = m_options.inConsole,
                           .floatingActionButton = m_createAdmin,
                           .name = QStringLiteral("hierarchy")});
  m_tabs = parts.tabs;
  // Kept so that the next `_build` can hide and delete this frame.
  m_frame = AppPageScaffold::of(parts.views);
}

void HierarchicalAdminPage::_buildDenied() {
  auto* column = new PageColumn({.width = PageColumn::Width::card, .centreVertically = true});
  column->add(new AppText(
      BiText("Access Denied", "पहुँच अस्वीकृत"),
      {.role = AppType::title, .align = Qt::AlignCenter, .name = QStringLiteral("accessDenied")}));
  // The refusal keeps the app bar and drawer wherever it is shown.
  m_frame = AppPageScaffold::fill(this, m_container, BiText("Admin RBAC"), column);
}

// Searches the whole window, so it can also return a dialog opened by one of the tabs. Hidden
// dialogs are passed over, and null means that none is visible.
AppDialog* HierarchicalAdminPage::openDialog() const {
  for (AppDialog* dialog : window()->findChildren<AppDialog*>()) {
    if (dialog->isVisible()) return dialog;
  }
  return nullptr;
}

void HierarchicalAdminPage::openRequestDialog() {
  const QList<UserRole>& roles = RoleHierarchy::assignableRoles(m_actor.role);
  // The method can be called without the button, so it checks for itself. The role list must also
  // be non-empty for `roles.first()` below.
  if (m_denied || roles.isEmpty()) return;
  auto* content = new QWidget;
  auto* l = new QVBoxLayout(content);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(AppSpace::m);
  auto* name = new TextField({.label = BiText("Name", "नाम"), .name = QStringLiteral("requestName")});
  auto* email = new TextField({.label = BiText("Email"), .name = QStringLiteral("requestEmail")});
  auto* role = new SelectBox({.label = BiText("Role", "भूमिका"), .name = QStringLiteral("requestRole")});
  QList<SelectOption> choices;
  // Each option carries the role's name as its value and the emoji label as its text; the submit
  // handler turns the name back into a role.
  for (UserRole r : roles)
    choices << SelectOption{UserRoleX::name(r), BiText(AdminRoleDisplay::emojiLabel(r))};
  role->setChoices(choices, UserRoleX::name(roles.first()));
  Notice* refusal = AdminRefusal::dialogNotice(QStringLiteral("requestRefusal"));
  l->addWidget(name);
  l->addWidget(email);
  l->addSpacing(AppSpace::s);
  l->addWidget(role);
  l->addWidget(refusal);

  AppDialog* dialog =
      AppDialog::open(this, {.title = BiText("Create Admin Request", "एडमिन अनुरोध"),
                             .content = content,
                             .buttons = {{.label = BiText("Cancel"), .name = QStringLiteral("requestCancel")},
                                         {.label = BiText("Submit", "जमा करें"),
                                          .tone = DialogTone::primary,
                                          .name = QStringLiteral("requestSubmit"),
                                          .closes = false}},
                             .name = QStringLiteral("adminRequest"),
                             .minWidth = 420});
  const QPointer<HierarchicalAdminPage> self(this);
  const QPointer<AppDialog> guard(dialog);
  // The actor is read from the page at submission, not when the dialog opens, so a profile change
  // in between counts.
  connect(dialog, &AppDialog::answered, dialog, [=](int index) {
    // 0 is "Cancel" and 1 is "Submit", by their order in the button list.
    if (index != 1 || !self || !guard) return;
    const std::optional<UserRole> chosen = UserRoleX::tryFromName(role->value().value_or(QString()));
    // Leaves before the button starts loading, since no call would follow to reset it.
    if (!chosen) return;
    refusal->setMessage(std::nullopt);
    guard->button(1)->setLoading(true);
    // The texts go as typed: the dialog checks nothing itself.
    kit::detached(_submit(self, guard, self->m_actor, *chosen, email->text(), name->text()),
                  kHierarchicalAdminTag);
  });
}

// `page` is used only before the await, so the page may go away while the call runs. The other
// arguments are copies and need neither the page nor the text fields.
QCoro::Task<> HierarchicalAdminPage::_submit(QPointer<HierarchicalAdminPage> page, QPointer<AppDialog> dialog,
                                             AppUser actor, UserRole role, QString email, QString name) {
  HierarchicalAdminService& service = page->m_container.read(hierarchicalAdminServiceProvider);
  std::optional<QString> failure;
  try {
    co_await service.createAdminRequest(actor, role, email, name);
  } catch (...) {
    failure = AdminRefusal::text(std::current_exception());
  }
  // The dialog may have been closed during the call, and everything below works on it.
  if (!dialog) co_return;
  // Done for both outcomes, so after a refusal the button can be pressed again with the entries
  // still in place.
  dialog->button(1)->setLoading(false);
  if (failure) {
    AdminRefusal::showIn(dialog->findChild<Notice*>(QStringLiteral("requestRefusal")), *failure);
    co_return;
  }
  dialog->accept();
}
