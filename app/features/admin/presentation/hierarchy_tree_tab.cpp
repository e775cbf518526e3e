/*
 * Builds one scrolling column of sections and keeps two of them current from streams. The
 * constructor lays out empty holders for the user groups and the audit records, then subscribes; a
 * delivery redraws the whole section it belongs to. Beside the widgets, the drawing methods store
 * the same text in plain lists, which the accessors return. The transfer form sends its request
 * through a detached coroutine that may outlast the tab, so callbacks and coroutine hold the tab
 * through a QPointer and test it before touching it.
 */
#include "features/admin/presentation/hierarchy_tree_tab.h"

#include "core/admin/services/hierarchical_admin_service.h"
#include "core/admin/services/role_transfer_service.h"
#include "core/auth/domain/role_hierarchy.h"
#include "core/logging/app_logger.h"
#include "core/school_context/selected_school/selected_school_provider.h"
#include "core/theme/app_tokens.h"
#include "features/admin/presentation/admin_refusal.h"
#include "shared/widgets/admin_tab_frame.h"
#include "features/admin/presentation/admin_role_display.h"
#include "kit/async.h"
#include "kit/date_time.h"
#include "kit/format.h"
#include "kit/provider.h"
#include "shared/widgets/app_card.h"
#include "shared/widgets/app_divider.h"
#include "shared/widgets/app_icon_view.h"
#include "shared/widgets/app_snack_bar.h"
#include "shared/widgets/app_text.h"
#include "shared/widgets/common_primary_button.h"
#include "shared/widgets/layout_tools.h"
#include "shared/widgets/page_column.h"
#include "shared/widgets/text_field.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

const QString kTreeTag = QStringLiteral("HierarchyTreeTab");
// Passed to the audit service as the limit; _renderAudit draws every entry it is handed and does
// no cutting of its own.
constexpr int kAuditShown = 15;
constexpr int kTransferNoticeMs = 4000;
constexpr int kGroupIndent = 28;

AppText* treeHeading(BiText text) {
  return new AppText(std::move(text), {.role = AppType::title});
}

// Decides once, in the constructor, whether the transfer card exists. For the other roles
// _transferCard never runs, so m_from, m_to and m_transfer stay null and callers of their
// accessors must expect that.
bool hasTransfer(UserRole role) {
  return role == UserRole::superAdmin || role == UserRole::ngoAdmin || role == UserRole::principal;
}

}  // namespace

HierarchyTreeTab::HierarchyTreeTab(kit::ProviderContainer& container, AppUser actor, QWidget* parent)
    : QWidget(parent), m_container(container), m_actor(std::move(actor)) {
  setObjectName(QStringLiteral("treeTab"));
  auto* l = new QVBoxLayout(this);
  l->setContentsMargins(0, 0, 0, 0);
  auto* column =
      new PageColumn({.width = PageColumn::Width::extraWide, .name = QStringLiteral("treeColumn")});
  l->addWidget(column);

  column->add(treeHeading(BiText("User Hierarchy Tree", "उपयोगकर्ता वृक्ष")));
  m_youText = QStringLiteral("You: ") + AdminRoleDisplay::emojiLabel(m_actor.role) +
              QStringLiteral(" (Level ") + QString::number(RoleHierarchy::levelOf(m_actor.role)) +
              QLatin1Char(')');
  column->add(new AppText(m_youText, {.role = AppType::bodyLarge, .name = QStringLiteral("treeYou")}));
  auto* groups = column->add(new QWidget);
  // The layout belongs to a holder widget of its own. _renderGroups clears that holder through
  // parentWidget(), so the headings and dividers around it stay put on a redraw.
  m_groups = new QVBoxLayout(groups);
  m_groups->setContentsMargins(0, 0, 0, 0);
  m_groups->setSpacing(AppSpace::xs);

  column->add(new AppDivider);
  column->add(treeHeading(BiText("Recent Audit", "हाल की गतिविधि")));
  auto* audit = column->add(new QWidget);
  m_auditList = new QVBoxLayout(audit);
  m_auditList->setContentsMargins(0, 0, 0, 0);
  m_auditList->setSpacing(AppSpace::s);

  if (hasTransfer(m_actor.role)) {
    column->add(new AppDivider);
    column->add(treeHeading(BiText("Role Transfer", "भूमिका हस्तांतरण")));
    column->add(_transferCard());
  }
  column->addSpacing(AdminTabFrame::kFloatingButtonRoom);
  column->addStretch(1);

  // A QPointer turns null when the tab is destroyed, so a delivery that arrives late does nothing
  // instead of calling into a dead widget.
  const QPointer<HierarchyTreeTab> self(this);
  m_users = m_container.read(hierarchicalAdminServiceProvider).watchManageableUsers(m_actor);
  // Draws once from an empty list, so the section shows what the tree builder gives for no users
  // until the stream first delivers.
  _renderGroups({});
  m_usersSubscription = m_users.listen([self](const QList<ManagedUser>& users) {
    if (self) self->_renderGroups(users);
  });
  // Only what the administrator may read: their school's or NGO's records, or all for a super
  // administrator.
  m_audit = m_container.read(auditLogServiceProvider).watchRecentFor(m_actor, kAuditShown);
  m_auditSubscription = m_audit.listen([self](const AuditFeed<AuditEntry>& feed) {
    if (self) self->_renderAudit(feed);
  });
}

QString HierarchyTreeTab::youText() const {
  return m_youText;
}

QStringList HierarchyTreeTab::groupHeadings() const {
  return m_headings;
}

// An index outside the drawn groups, negative ones included, gives an empty list. With three
// groups, 0 to 2 are valid and 3 returns nothing. An empty result can therefore also mean a group
// without users.
QStringList HierarchyTreeTab::groupLines(int index) const {
  return index >= 0 && index < m_lines.size() ? m_lines[index] : QStringList();
}

QStringList HierarchyTreeTab::auditLines() const {
  return m_auditLines;
}

// Redraws from scratch on each delivery. m_headings and m_lines are cleared together and each node
// appends one element to both, so index i names the same group in the two lists; a group without
// users still adds its empty list to keep them in step.
void HierarchyTreeTab::_renderGroups(const QList<ManagedUser>& users) {
  LayoutTools::clearLater(m_groups->parentWidget());
  m_headings.clear();
  m_lines.clear();
  for (const HierarchyTreeNode& node : HierarchicalAdminService::buildHierarchyTree(users)) {
    const QRgb color = AdminRoleDisplay::roleColor(node.role);
    const QString title = AdminRoleDisplay::emojiLabel(node.role) + QStringLiteral(" (") +
                          QString::number(node.users.size()) + QLatin1Char(')');
    m_headings << title;
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("treeGroup"));
    auto* rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, AppSpace::xs, 0, 0);
    rowLayout->setSpacing(AppSpace::xs);
    rowLayout->addWidget(new AppIconView(AppIcons::chevronRight, QColor::fromRgba(color), {.size = 22}));
    rowLayout->addWidget(new AppText(title, {.role = AppType::bodyLarge.weighted(700), .color = color}), 1);
    m_groups->addWidget(row);
    QStringList lines;
    for (const ManagedUser& user : node.users) {
      const BiText line = AdminRoleDisplay::statusLabel(
          user.status, QStringLiteral("• ") + user.name + QStringLiteral(" — "));
      // The text kept for groupLines comes from the same BiText the widget is made from, so the
      // two start out alike.
      lines << line.text();
      auto* text = new AppText(line, {.role = AppType::body, .name = QStringLiteral("treeUser")});
      text->setContentsMargins(kGroupIndent, 0, 0, 0);
      m_groups->addWidget(text);
    }
    m_lines << lines;
  }
}

void HierarchyTreeTab::_renderAudit(const AuditFeed<AuditEntry>& feed) {
  LayoutTools::clearLater(m_auditList->parentWidget());
  m_auditLines.clear();
  // A failed read is only logged; nothing on the tab tells the user. Entries that come with the
  // error are still drawn below.
  if (feed.error) AppLogger::warning(QStringLiteral("audit records not loaded: ") + *feed.error, kTreeTag);
  for (const AuditEntry& entry : feed.entries) {
    // Stays empty when the record has no time or the time does not convert to local time. The
    // entry is still shown, and its second line then ends after the separator, as in "Asha · ".
    QString when;
    if (entry.createdAt) {
      if (const auto local = kit::LocalDateTime::fromQDateTime(*entry.createdAt)) {
        when = kit::formatDate(*local, u"yyyy-MM-dd HH:mm");
      }
    }
    const QString below = entry.actorName + QStringLiteral(" · ") + when;
    m_auditLines << entry.action + QLatin1Char('\n') + below;
    auto* item = new QWidget;
    item->setObjectName(QStringLiteral("auditEntry"));
    auto* itemLayout = new QVBoxLayout(item);
    itemLayout->setContentsMargins(0, 0, 0, 0);
    itemLayout->setSpacing(0);
    itemLayout->addWidget(new AppText(entry.action, {.role = AppType::body.weighted(600)}));
    itemLayout->addWidget(new AppText(below, {.role = AppType::caption, .color = AppColors::secondaryText}));
    m_auditList->addWidget(item);
  }
}

// Gives nothing when no school can be named, which is what switches the transfer button off. A
// chosen id of blanks only, such as "  ", counts as none; the trim serves that test alone, and any
// other id is returned unchanged.
std::optional<QString> HierarchyTreeTab::transferSchool() const {
  // A principal hands over their own school; the others the one chosen on this computer.
  if (m_actor.role == UserRole::principal) return m_actor.storedSchoolId();
  const std::optional<QString> chosen = m_container.read(effectiveSchoolIdProvider);
  if (chosen && chosen->trimmed().isEmpty()) return std::nullopt;
  return chosen;
}

// Creates the form and sets the three pointers the other methods use. The button starts with an
// empty action, and _refreshTransferButton must run after m_transfer is set, because it returns at
// once while that pointer is null.
QWidget* HierarchyTreeTab::_transferCard() {
  auto* card = new AppCard({.name = QStringLiteral("transferCard")});
  card->column()->setSpacing(AppSpace::m);
  m_from = card->add(new TextField({.label = BiText("From UID"), .name = QStringLiteral("transferFrom")}));
  m_to = card->add(new TextField({.label = BiText("To UID"), .name = QStringLiteral("transferTo")}));
  m_transfer = card->add(new CommonPrimaryButton(BiText("Transfer Principal Rights", "प्रधानाचार्य अधिकार"), {},
                                                 {.icon = AppIcons::swapHoriz, .tone = ButtonTone::teal}),
                         0, Qt::AlignLeft);
  m_transfer->setObjectName(QStringLiteral("transferButton"));
  _refreshTransferButton();
  // A principal's school comes from m_actor, which stays the same for the life of the tab, so only
  // the other roles need to follow the choice of school.
  if (m_actor.role != UserRole::principal) {
    m_container.listen(effectiveSchoolIdProvider, this, [this] { _refreshTransferButton(); });
  }
  return card;
}

void HierarchyTreeTab::_refreshTransferButton() {
  if (!m_transfer) return;
  const std::optional<QString> school = transferSchool();
  if (!school) {
    // Nothing to hand over yet: the button says so and sends nothing.
    m_transfer->setLabel(BiText("Choose a school first", "पहले स्कूल चुनें"));
    m_transfer->setAction({});
    return;
  }
  m_transfer->setLabel(BiText("Transfer Principal Rights", "प्रधानाचार्य अधिकार"));
  // The action holds the school it was set for. When the choice changes, the listener sets a new
  // action with the new id, while a transfer already under way keeps the id it was started with.
  const QString schoolId = *school;
  m_transfer->setAction([this, schoolId] {
    // Stops a second press from sending the same transfer again; _transfer clears the flag once
    // the service has answered.
    if (m_transferring) return;
    m_transferring = true;
    m_transfer->setLoading(true);
    // The ids go as typed; the service checks them.
    kit::detached(_transfer(QPointer<HierarchyTreeTab>(this), m_from->text(), schoolId, m_to->text()),
                  kTreeTag);
  });
}

// Static, with its arguments taken by value: the coroutine goes on after the click handler has
// returned, and references to the handler's strings would dangle by then.
QCoro::Task<> HierarchyTreeTab::_transfer(QPointer<HierarchyTreeTab> tab, QString fromUid, QString schoolId,
                                          QString toUid) {
  // The tab can be used here without a test, because a QCoro task runs at once up to its first
  // co_await, still inside the click that started it.
  RoleTransferService& service = tab->m_container.read(roleTransferServiceProvider);
  // Copied so that the actor outlives the tab, should the tab be destroyed while the service
  // works.
  const AppUser actor = tab->m_actor;
  std::optional<QString> failure;
  try {
    co_await service.transferPrincipalRights(actor, fromUid, schoolId, toUid);
  } catch (...) {
    // The text has to be taken inside the handler, since std::current_exception() gives a null
    // pointer once the handler is left. Keeping it in `failure` lets both outcomes share the
    // clean-up below.
    failure = AdminRefusal::text(std::current_exception());
  }
  // The tab may have gone during the wait. The transfer has then run its course without a message,
  // and no member may be touched.
  if (!tab) co_return;
  tab->m_transferring = false;
  tab->m_transfer->setLoading(false);
  if (failure) {
    AdminRefusal::show(tab, *failure);
    co_return;
  }
  // The fields keep what was typed.
  AppSnackBar::show(tab, QStringLiteral("Principal rights transferred"), {.durationMs = kTransferNoticeMs});
}
