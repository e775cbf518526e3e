/*
 * Shows a live list of the accounts one administrator may manage and runs the actions offered on
 * them. The stream of users feeds _render, which replaces the cards; a card's menu, or choose,
 * goes through _run, which starts a status change or opens the role dialog. Both ways end in a
 * static coroutine that calls the admin service and reports the outcome. Nothing is edited locally
 * after an action: a card changes only when the stream delivers a new list. Because the tab or the
 * dialog can be destroyed while the service works, the coroutines hold them by QPointer.
 */
#include "features/admin/presentation/role_management_tab.h"

#include "core/admin/services/hierarchical_admin_service.h"
#include "core/auth/domain/role_hierarchy.h"
#include "core/theme/app_tokens.h"
#include "features/admin/presentation/admin_refusal.h"
#include "shared/widgets/admin_tab_frame.h"
#include "features/admin/presentation/admin_role_display.h"
#include "kit/async.h"
#include "kit/provider.h"
#include "shared/widgets/app_card.h"
#include "shared/widgets/app_dialog.h"
#include "shared/widgets/app_text.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/layout_tools.h"
#include "shared/widgets/notice.h"
#include "shared/widgets/page_column.h"
#include "shared/widgets/select_box.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QVBoxLayout>

namespace {

const QString kRolesTag = QStringLiteral("RoleManagementTab");

BiText entryLabel(RoleMenuEntry entry) {
  switch (entry) {
    case RoleMenuEntry::suspend: return {"Suspend", "निलंबित"};
    case RoleMenuEntry::disable: return {"Disable", "अक्षम"};
    case RoleMenuEntry::reactivate: return {"Reactivate", "पुनः सक्रिय"};
    case RoleMenuEntry::changeRole: return {"Change Role", "भूमिका बदलें"};
  }
  return {};
}

}  // namespace

RoleManagementTab::RoleManagementTab(kit::ProviderContainer& container, AppUser actor, QWidget* parent)
    : QWidget(parent), m_container(container), m_actor(std::move(actor)) {
  setObjectName(QStringLiteral("rolesTab"));
  auto* l = new QVBoxLayout(this);
  l->setContentsMargins(0, 0, 0, 0);
  m_column = new PageColumn({.width = PageColumn::Width::extraWide, .name = QStringLiteral("rolesList")});
  auto* listBox = m_column->add(new QWidget);
  m_list = new QVBoxLayout(listBox);
  m_list->setContentsMargins(0, 0, 0, 0);
  m_list->setSpacing(AppSpace::s);
  m_column->addSpacing(AdminTabFrame::kFloatingButtonRoom);
  m_column->addStretch(1);
  l->addWidget(m_column);
  // Drawn before the stream is opened, so that the tab shows the empty text until a first list
  // arrives.
  _render({});
  // The subscription is declared after the stream in the class and is therefore destroyed before
  // it.
  m_stream = m_container.read(hierarchicalAdminServiceProvider).watchManageableUsers(m_actor);
  const QPointer<RoleManagementTab> self(this);
  m_subscription = m_stream.listen([self](const QList<ManagedUser>& users) {
    if (self) self->_render(users);
  });
}

// The status entries come first and the role change last. For an actor with assignable roles an
// approved account gives suspend, disable, changeRole and a pending one gives changeRole alone.
// With no assignable roles a pending account gives an empty list, for which _card leaves out the
// menu button.
QList<RoleMenuEntry> RoleManagementTab::menuFor(const AppUser& actor, const ManagedUser& user) {
  QList<RoleMenuEntry> out;
  switch (user.status) {
    case UserAccountStatus::approved: out << RoleMenuEntry::suspend << RoleMenuEntry::disable; break;
    case UserAccountStatus::suspended:
    case UserAccountStatus::disabled:
    case UserAccountStatus::deactivated: out << RoleMenuEntry::reactivate; break;
    case UserAccountStatus::pending:
    case UserAccountStatus::rejected: break;
  }
  if (!RoleHierarchy::assignableRoles(actor.role).isEmpty()) out << RoleMenuEntry::changeRole;
  return out;
}

QString RoleManagementTab::entryText(RoleMenuEntry entry) {
  return entryLabel(entry).text();
}

QStringList RoleManagementTab::shownUids() const {
  QStringList out;
  for (const QWidget* card : m_cards) out << card->property("uid").toString();
  return out;
}

// Gives null for a uid that is not in the list last rendered. The pointer is good only until the
// next list, because _render replaces all the cards.
QWidget* RoleManagementTab::cardOf(const QString& uid) const {
  for (QWidget* card : m_cards) {
    if (card->property("uid").toString() == uid) return card;
  }
  return nullptr;
}

QStringList RoleManagementTab::menuOf(const QString& uid) const {
  QStringList out;
  for (const ManagedUser& user : m_users) {
    if (user.uid != uid) continue;
    for (RoleMenuEntry entry : menuFor(m_actor, user)) out << entryText(entry);
  }
  return out;
}

// The entry is checked against the account's status in the latest list before it runs: reactivate
// on an approved account returns false and starts nothing. True does not mean that the action
// succeeded, as the service answers later.
bool RoleManagementTab::choose(const QString& uid, RoleMenuEntry entry) {
  for (const ManagedUser& user : m_users) {
    if (user.uid == uid && menuFor(m_actor, user).contains(entry)) {
      _run(user, entry);
      return true;
    }
  }
  return false;
}

QString RoleManagementTab::emptyText() const {
  return m_emptyText;
}

// Rebuilds the cards from the list given instead of comparing it with the previous one. m_users,
// m_cards and m_emptyText change together, so that the lookups describe what is shown.
void RoleManagementTab::_render(const QList<ManagedUser>& users) {
  m_users = users;
  LayoutTools::clearLater(m_list->parentWidget());
  m_cards.clear();
  m_emptyText.clear();
  // Nothing yet and nobody to manage read alike.
  if (users.isEmpty()) {
    const BiText text("No manageable users", "कोई उपयोगकर्ता नहीं");
    m_emptyText = text.text();
    m_list->addWidget(new AppText(
        text,
        {.color = AppColors::secondaryText, .align = Qt::AlignCenter, .name = QStringLiteral("rolesEmpty")}));
    return;
  }
  for (const ManagedUser& user : users) {
    QWidget* card = _card(user);
    m_cards << card;
    m_list->addWidget(card);
  }
}

QWidget* RoleManagementTab::_card(const ManagedUser& user) {
  auto* card = new AppCard({.elevation = AppCard::Elevation::flat,
                            .padding = {AppSpace::l, AppSpace::m, AppSpace::s, AppSpace::m},
                            .name = QStringLiteral("roleCard")});
  card->setProperty("uid", user.uid);
  auto* row = new QHBoxLayout;
  row->setSpacing(AppSpace::l);
  row->addWidget(new AppText(UserRoleX::emoji(user.role), {.role = AppType::headline, .wrap = false}));
  auto* texts = new QVBoxLayout;
  texts->setSpacing(AppSpace::xxs);
  texts->addWidget(new AppText(
      user.name, {.role = AppType::bodyLarge.weighted(600), .name = QStringLiteral("roleCardName")}));
  // The role's label reads in English in both languages, the state in the language shown.
  auto* line = new AppText(
      AdminRoleDisplay::statusLabel(user.status, UserRoleX::label(user.role) + QStringLiteral(" · ")),
      {.role = AppType::caption,
       .color = AppColors::secondaryText,
       .name = QStringLiteral("roleCardStatus")});
  texts->addWidget(line);
  texts->addWidget(new AppText(user.email, {.role = AppType::caption, .color = AppColors::secondaryText}));
  row->addLayout(texts, 1);

  const QList<RoleMenuEntry> entries = menuFor(m_actor, user);
  if (!entries.isEmpty()) {
    auto* more = new IconButton(AppIcons::moreVert, BiText("Actions", "कार्य"), {},
                                {.name = QStringLiteral("roleMenu")});
    const QPointer<RoleManagementTab> self(this);
    // The user and the entries are captured by value, as they were when the card was built; a
    // reference into m_users would dangle once the next list replaces it.
    more->setAction([self, more, user, entries] {
      if (!self) return;
      // Each press makes a new menu, which deletes itself on closing. With the button as its
      // parent, it also goes when the card is destroyed under it.
      auto* menu = new QMenu(more);
      menu->setAttribute(Qt::WA_DeleteOnClose);
      for (RoleMenuEntry entry : entries) {
        menu->addAction(entryText(entry), self, [self, user, entry] {
          if (self) self->_run(user, entry);
        });
      }
      menu->popup(more->mapToGlobal(QPoint(0, more->height())));
    });
    row->addWidget(more, 0, Qt::AlignVCenter);
  }
  card->column()->addLayout(row);
  return card;
}

void RoleManagementTab::_run(const ManagedUser& user, RoleMenuEntry entry) {
  if (entry == RoleMenuEntry::changeRole) {
    _openAssignRole(user);
    return;
  }
  // No confirmation: the card changes when the live list brings the new state.
  kit::detached(_setStatus(QPointer<RoleManagementTab>(this), user, entry), kRolesTag);
}

// Takes the user by value because the coroutine outlives its caller, whose reference may belong to
// a list since replaced. The tab is used untested only before the first wait, while the caller
// still keeps it alive.
QCoro::Task<> RoleManagementTab::_setStatus(QPointer<RoleManagementTab> tab, ManagedUser user,
                                            RoleMenuEntry entry) {
  HierarchicalAdminService& service = tab->m_container.read(hierarchicalAdminServiceProvider);
  const AppUser actor = tab->m_actor;
  std::optional<QString> failure;
  // Stays true in the changeRole case, which calls no service here because _run sends that entry
  // to the dialog.
  bool claimed = true;
  try {
    switch (entry) {
      case RoleMenuEntry::suspend: claimed = co_await service.suspendUser(actor, user); break;
      case RoleMenuEntry::disable: claimed = co_await service.disableUser(actor, user); break;
      case RoleMenuEntry::reactivate: claimed = co_await service.reactivateUser(actor, user); break;
      case RoleMenuEntry::changeRole: break;
    }
  } catch (...) {
    failure = AdminRefusal::text(std::current_exception());
  }
  if (!tab) co_return;
  if (failure) {
    AdminRefusal::show(tab, *failure);
  } else {
    AdminRefusal::showUnclaimed(tab, claimed);
  }
}

void RoleManagementTab::_openAssignRole(const ManagedUser& user) {
  const QList<UserRole>& roles = RoleHierarchy::assignableRoles(m_actor.role);
  if (roles.isEmpty()) return;
  auto* content = new QWidget;
  auto* l = new QVBoxLayout(content);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(AppSpace::m);
  auto* role = new SelectBox({.name = QStringLiteral("assignRoleChoice")});
  QList<SelectOption> choices;
  for (UserRole r : roles) choices << SelectOption{UserRoleX::name(r), BiText(UserRoleX::label(r))};
  role->setChoices(choices, UserRoleX::name(roles.first()));
  l->addWidget(role);
  l->addWidget(AdminRefusal::dialogNotice(QStringLiteral("assignRoleRefusal")));
  // Save has closes set to false, so the dialog stays open while the service works and _assign
  // decides when it closes.
  AppDialog* dialog = AppDialog::open(
      this, {.title = BiText(QStringLiteral("Assign Role — ") + user.name),
             .content = content,
             .buttons = {{.label = BiText("Cancel"), .name = QStringLiteral("assignRoleCancel")},
                         {.label = BiText("Save"),
                          .tone = DialogTone::primary,
                          .name = QStringLiteral("assignRoleSave"),
                          .closes = false}},
             .name = QStringLiteral("assignRole"),
             .minWidth = 380});
  const QPointer<RoleManagementTab> self(this);
  const QPointer<AppDialog> guard(dialog);
  // The index follows the order of the buttons above, 0 for Cancel and 1 for Save, and only Save
  // goes on. A new order means changing this test and the button(1) calls here and in _assign.
  connect(dialog, &AppDialog::answered, dialog, [=](int index) {
    if (index != 1 || !self || !guard) return;
    const std::optional<UserRole> chosen = UserRoleX::tryFromName(role->value().value_or(QString()));
    if (!chosen) return;
    // An earlier refusal is cleared before the new attempt, so that it is not taken for the answer
    // to it.
    guard->findChild<Notice*>(QStringLiteral("assignRoleRefusal"))->setMessage(std::nullopt);
    guard->button(1)->setLoading(true);
    kit::detached(_assign(self, guard, user, *chosen), kRolesTag);
  });
}

QCoro::Task<> RoleManagementTab::_assign(QPointer<RoleManagementTab> tab, QPointer<AppDialog> dialog,
                                         ManagedUser user, UserRole role) {
  HierarchicalAdminService& service = tab->m_container.read(hierarchicalAdminServiceProvider);
  const AppUser actor = tab->m_actor;
  std::optional<QString> failure;
  bool claimed = true;
  try {
    claimed = co_await service.assignRoleWithHierarchy(actor, role, user);
  } catch (...) {
    failure = AdminRefusal::text(std::current_exception());
  }
  // Closing the dialog while waiting ends the reporting, but nothing here calls off the role
  // change already sent.
  if (!dialog) co_return;
  // Restored on success and failure alike: after a refusal the dialog stays open with the reason
  // in it, and Save can be pressed again.
  dialog->button(1)->setLoading(false);
  if (failure) {
    AdminRefusal::showIn(dialog->findChild<Notice*>(QStringLiteral("assignRoleRefusal")), *failure);
    co_return;
  }
  dialog->accept();
  if (tab) AdminRefusal::showUnclaimed(tab, claimed);
}
