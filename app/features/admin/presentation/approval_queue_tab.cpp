/*
 * Shows the pending requests as cards and carries out the decision taken on one. Each feed event
 * goes to `_render`, which replaces the cards together with the lists that `shownIds`, `cardOf`,
 * `approve` and `reject` search. A card's buttons call the public `approve` and `reject` by
 * request id, so a tap and a call from code take one path. The service calls run as detached
 * coroutines holding the tab and dialog by QPointer, since either may be gone when the call
 * returns. Neither coroutine removes a card: the list changes when the feed delivers again.
 */
#include "features/admin/presentation/approval_queue_tab.h"

#include "core/admin/services/hierarchical_admin_service.h"
#include "core/logging/app_logger.h"
#include "core/theme/app_tokens.h"
#include "features/admin/presentation/admin_refusal.h"
#include "shared/widgets/admin_tab_frame.h"
#include "kit/async.h"
#include "kit/provider.h"
#include "shared/widgets/app_card.h"
#include "shared/widgets/app_chip.h"
#include "shared/widgets/app_dialog.h"
#include "shared/widgets/app_text.h"
#include "shared/widgets/common_primary_button.h"
#include "shared/widgets/common_secondary_button.h"
#include "shared/widgets/layout_tools.h"
#include "shared/widgets/notice.h"
#include "shared/widgets/page_column.h"
#include "shared/widgets/text_field.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

const QString kApprovalsTag = QStringLiteral("ApprovalQueueTab");
// One height for both buttons, so they line up in the card's row.
constexpr qreal kCardButtonHeight = 40;

}  // namespace

ApprovalQueueTab::ApprovalQueueTab(kit::ProviderContainer& container, AppUser actor, QWidget* parent)
    : QWidget(parent), m_container(container), m_actor(std::move(actor)) {
  setObjectName(QStringLiteral("approvalsTab"));
  auto* l = new QVBoxLayout(this);
  l->setContentsMargins(0, 0, 0, 0);
  auto* column =
      new PageColumn({.width = PageColumn::Width::extraWide, .name = QStringLiteral("approvalsList")});
  auto* listBox = column->add(new QWidget);
  m_list = new QVBoxLayout(listBox);
  m_list->setContentsMargins(0, 0, 0, 0);
  m_list->setSpacing(AppSpace::m);
  // Room below the last card, so the floating button does not cover its buttons at the end of the
  // list.
  column->addSpacing(AdminTabFrame::kFloatingButtonRoom);
  column->addStretch(1);
  l->addWidget(column);
  // Draws the empty state first, so the tab and `emptyText` have content before the feed delivers
  // anything.
  _render({});
  m_stream = m_container.read(hierarchicalAdminServiceProvider).watchPendingRequests(m_actor);
  // The QPointer turns null when the tab is destroyed, so a late event returns before it touches a
  // member.
  const QPointer<ApprovalQueueTab> self(this);
  m_subscription = m_stream.listen([self](const AdminFeed<AdminRequest>& feed) {
    if (!self) return;
    // A failed read shows as an empty queue; the log says why.
    if (feed.error) AppLogger::warning(QStringLiteral("requests not loaded: ") + *feed.error, kApprovalsTag);
    self->_render(feed.items);
  });
}

QStringList ApprovalQueueTab::shownIds() const {
  QStringList out;
  for (const AdminRequest& r : m_requests) out << r.id;
  return out;
}

// Matches the `requestId` property set in `_card`. The next `_render` replaces the cards, so the
// pointer must not be kept across a feed event.
QWidget* ApprovalQueueTab::cardOf(const QString& id) const {
  for (QWidget* card : m_cards) {
    if (card->property("requestId").toString() == id) return card;
  }
  return nullptr;
}

// Looks the id up in the current list, so a request that left with the last feed event gives false
// and opens no dialog.
bool ApprovalQueueTab::approve(const QString& id) {
  for (const AdminRequest& r : m_requests) {
    if (r.id == id) {
      _openApprove(r);
      return true;
    }
  }
  return false;
}

bool ApprovalQueueTab::reject(const QString& id) {
  for (const AdminRequest& r : m_requests) {
    if (r.id == id) {
      // At once, without a confirmation or a reason.
      kit::detached(_reject(QPointer<ApprovalQueueTab>(this), r), kApprovalsTag);
      return true;
    }
  }
  return false;
}

QString ApprovalQueueTab::emptyText() const {
  return m_emptyText;
}

void ApprovalQueueTab::_render(const QList<AdminRequest>& requests) {
  m_requests = requests;
  LayoutTools::clearLater(m_list->parentWidget());
  // The old cards are forgotten in the same pass that clears the layout, so `cardOf` cannot return
  // one from an earlier feed.
  m_cards.clear();
  m_emptyText.clear();
  if (requests.isEmpty()) {
    const BiText text("No pending approvals", "कोई लंबित अनुरोध नहीं");
    m_emptyText = text.text();
    m_list->addWidget(new AppText(text, {.color = AppColors::secondaryText,
                                         .align = Qt::AlignCenter,
                                         .name = QStringLiteral("approvalsEmpty")}));
    return;
  }
  for (const AdminRequest& request : requests) {
    QWidget* card = _card(request);
    m_cards << card;
    m_list->addWidget(card);
  }
}

QWidget* ApprovalQueueTab::_card(const AdminRequest& request) {
  auto* card = new AppCard({.name = QStringLiteral("approvalCard")});
  card->setProperty("requestId", request.id);
  card->column()->setSpacing(AppSpace::s);
  auto* top = new QHBoxLayout;
  top->setSpacing(AppSpace::m);
  top->addWidget(
      new AppText(UserRoleX::emoji(request.requestedRole), {.role = AppType::headline, .wrap = false}));
  auto* who = new QVBoxLayout;
  who->setSpacing(AppSpace::xxs);
  who->addWidget(new AppText(request.targetName, {.role = AppType::bodyLarge.weighted(700),
                                                  .name = QStringLiteral("approvalName")}));
  who->addWidget(new AppText(request.targetEmail, {.role = AppType::caption,
                                                   .color = AppColors::secondaryText,
                                                   .name = QStringLiteral("approvalEmail")}));
  top->addLayout(who, 1);
  top->addWidget(
      new AppChip(UserRoleX::label(request.requestedRole), {.name = QStringLiteral("approvalRole")}), 0,
      Qt::AlignVCenter);
  card->column()->addLayout(top);
  card->add(new AppText(QStringLiteral("Requested by ") + request.requestedByName +
                            QStringLiteral(" · School: ") + request.schoolId,
                        {.role = AppType::caption,
                         .color = AppColors::secondaryText,
                         .name = QStringLiteral("approvalRequestedBy")}));
  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(AppSpace::s);
  // The lambdas outlive this call, so they hold a copy of the id and not the request reference.
  // They need `this->` because the local buttons below hide the methods of the same names.
  const QString id = request.id;
  auto* approve = new CommonPrimaryButton(
      BiText("Approve", "स्वीकृत"), [this, id] { this->approve(id); },
      {.icon = AppIcons::check, .tone = ButtonTone::success, .height = kCardButtonHeight});
  approve->setObjectName(QStringLiteral("approvalApprove"));
  auto* reject = new CommonSecondaryButton(
      BiText("Reject"), [this, id] { this->reject(id); },
      {.icon = AppIcons::close, .tone = ButtonTone::danger, .height = kCardButtonHeight});
  reject->setObjectName(QStringLiteral("approvalReject"));
  buttons->addWidget(approve);
  buttons->addWidget(reject);
  buttons->addStretch(1);
  card->column()->addLayout(buttons);
  return card;
}

// "Approve" has `closes` set to false: the dialog stays open during the service call, so that
// `_approve` can show a refusal in it and close it only on success.
void ApprovalQueueTab::_openApprove(const AdminRequest& request) {
  auto* content = new QWidget;
  auto* l = new QVBoxLayout(content);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(AppSpace::m);
  auto* target = new TextField({.label = BiText("Target User UID (if exists)"),
                                .hint = BiText("Leave blank if new user"),
                                .name = QStringLiteral("approveTargetUid")});
  // Starts with the account the request already names, or empty when it names none; the
  // administrator can change it either way.
  target->setText(request.targetUid.value_or(QString()));
  l->addWidget(target);
  l->addWidget(AdminRefusal::dialogNotice(QStringLiteral("approveRefusal")));
  AppDialog* dialog =
      AppDialog::open(this, {.title = BiText("Approve Request"),
                             .content = content,
                             .buttons = {{.label = BiText("Cancel"), .name = QStringLiteral("approveCancel")},
                                         {.label = BiText("Approve"),
                                          .tone = DialogTone::success,
                                          .name = QStringLiteral("approveConfirm"),
                                          .closes = false}},
                             .name = QStringLiteral("approveRequest"),
                             .minWidth = 440});
  const QPointer<ApprovalQueueTab> self(this);
  const QPointer<AppDialog> guard(dialog);
  // `[=]` copies the request itself, not the reference, so the dialog still decides the request it
  // was opened for after `_render` has replaced `m_requests`.
  connect(dialog, &AppDialog::answered, dialog, [=](int index) {
    // The index is the place in the button list above: 0 is "Cancel", 1 is "Approve". Reordering
    // the buttons means changing this test and the `button(1)` calls.
    if (index != 1 || !self || !guard) return;
    // An empty field names no account; a blank one cannot name one either.
    const QString typed = target->text().trimmed();
    // " u1 " goes to the service as "u1", while three blanks trim to nothing and go as no value.
    std::optional<QString> uid;
    if (!typed.isEmpty()) uid = typed;
    // Removes the refusal of an earlier try, so it does not stand beside the new one while that
    // runs.
    guard->findChild<Notice*>(QStringLiteral("approveRefusal"))->setMessage(std::nullopt);
    guard->button(1)->setLoading(true);
    kit::detached(_approve(self, guard, request, uid), kApprovalsTag);
  });
}

// The arguments are taken by value because the coroutine outlives the handler that started it.
// `tab` must be set on entry: it is read before the first suspension, and the handler checks it
// just before the call.
QCoro::Task<> ApprovalQueueTab::_approve(QPointer<ApprovalQueueTab> tab, QPointer<AppDialog> dialog,
                                         AdminRequest request, std::optional<QString> targetUid) {
  // All that is needed from the tab is fetched before the await, since the tab may be destroyed
  // during it.
  HierarchicalAdminService& service = tab->m_container.read(hierarchicalAdminServiceProvider);
  const AppUser actor = tab->m_actor;
  std::optional<QString> failure;
  bool claimed = true;
  try {
    claimed = co_await service.approveRequest(request, actor, targetUid);
  } catch (...) {
    // The text is made inside the handler, because the current exception is only available there.
    failure = AdminRefusal::text(std::current_exception());
  }
  // Without the dialog there is no button or notice left to update.
  if (!dialog) co_return;
  // Comes before the branch, so the button is usable again for another try after a refusal.
  dialog->button(1)->setLoading(false);
  if (failure) {
    AdminRefusal::showIn(dialog->findChild<Notice*>(QStringLiteral("approveRefusal")), *failure);
    co_return;
  }
  dialog->accept();
  // An approval that ends without an exception closes the dialog whatever `claimed` says; the flag
  // then decides what the tab reports.
  if (tab) AdminRefusal::showUnclaimed(tab, claimed);
}

// There is no dialog here, so a failure is shown on the tab itself, if it still exists. Success
// shows no message.
QCoro::Task<> ApprovalQueueTab::_reject(QPointer<ApprovalQueueTab> tab, AdminRequest request) {
  HierarchicalAdminService& service = tab->m_container.read(hierarchicalAdminServiceProvider);
  const AppUser actor = tab->m_actor;
  std::optional<QString> failure;
  try {
    co_await service.rejectRequest(request, actor);
  } catch (...) {
    failure = AdminRefusal::text(std::current_exception());
  }
  if (tab && failure) AdminRefusal::show(tab, *failure);
}
