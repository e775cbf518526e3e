/*
 * Lists the pending payments of one tenant as cards and lets the user approve or reject them. The
 * constructor draws an empty page and starts a detached coroutine that finds the tenant and then
 * subscribes to its pending transactions; each event replaces m_transactions and redraws. A
 * decision works on a copy of the listed payment, awaits the verification service and reports in a
 * snack bar or in the reject dialog. It does not touch the list, which changes only with a feed
 * event. The coroutines hold the page by QPointer and test it before using it after a wait.
 */
#include "features/payment_config/presentation/payment_verification_page.h"

#include "core/auth/session/auth_session_notifier.h"
#include "core/export/erp_export_service.h"
#include "core/l10n/app_locale.h"
#include "core/navigation/app_page_scaffold.h"
#include "core/school_context/data/school_firestore_service.h"
#include "core/school_context/selected_school/selected_school_provider.h"
#include "core/theme/app_icon.h"
#include "core/theme/app_tokens.h"
#include "features/payment_config/data/payment_verification_service.h"
#include "features/payment_config/presentation/payment_pages.h"
#include "kit/async.h"
#include "kit/format.h"
#include "kit/provider.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/app_card.h"
#include "shared/widgets/app_dialog.h"
#include "shared/widgets/app_snack_bar.h"
#include "shared/widgets/app_text.h"
#include "shared/widgets/layout_tools.h"
#include "shared/widgets/page_column.h"
#include "shared/widgets/text_field.h"

#include <QHBoxLayout>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <exception>

namespace {

const QString kVerificationTag = QStringLiteral("PaymentVerificationPage");

// One text for both languages, shown literally: angle brackets in a payer name stay visible as
// typed.
AppText* verificationText(const QString& text, AppTextOptions options) {
  auto* label = new AppText(BiText(text), std::move(options));
  label->setTextFormat(Qt::PlainText);
  return label;
}

// Used by both _render and cardLines, so the card and its reported lines agree.
QString typeLine(const PaymentTransaction& t) {
  return QStringLiteral("Type: ") + paymentEnumName(t.transactionType);
}

}  // namespace

PaymentVerificationPage::PaymentVerificationPage(kit::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container) {
  setObjectName(QStringLiteral("paymentVerificationPage"));
  // The stack gets a body widget of its own, which the scaffold then places in the page.
  auto* body = new QWidget;
  m_views = new QStackedLayout(body);
  m_states = addPageStates(m_views, QStringLiteral("paymentVerification"));
  auto* column = new PageColumn({.width = PageColumn::Width::wide, .name = QStringLiteral("paymentVerificationColumn")});
  m_listBox = column->add(new QWidget);
  m_list = new QVBoxLayout(m_listBox);
  m_list->setContentsMargins(0, 0, 0, 0);
  m_list->setSpacing(AppSpace::s);
  column->addStretch(1);
  m_views->addWidget(column);
  AppPageScaffold::fill(this, container, BiText("Payment Verification", "भुगतान सत्यापन"), body);
  // Until the tenant is known and the first event has arrived, the page reads as having no pending
  // payments.
  _render();
  kit::detached(_resolveTenant(QPointer<PaymentVerificationPage>(this)), kVerificationTag);
}

QCoro::Task<> PaymentVerificationPage::_resolveTenant(QPointer<PaymentVerificationPage> page) {
  if (!page) co_return;
  const AppUser user = page->m_container.read(currentUserProvider);
  // Super admins and NGO admins verify for an NGO; the other roles verify for their school.
  if (user.role == UserRole::superAdmin || user.role == UserRole::ngoAdmin) {
    page->m_tenantType = PaymentTenantType::ngo;
    const QString school = officeSchoolId(page->m_container, user);
    const std::optional<QString> ngo = co_await PaymentPages::ngoOf(page->m_container, user, school);
    // ngoOf may have to read the school record first, and the page can be closed during that wait.
    if (!page) co_return;
    // ngoOf gives a non-blank id or none, so with this fallback the NGO branch does not stop at
    // the empty check in _watch.
    page->m_tenantId = ngo.value_or(QStringLiteral("ngo_001"));
  } else {
    page->m_tenantType = PaymentTenantType::school;
    page->m_tenantId = officeSchoolId(page->m_container, user);
  }
  // Must follow both assignments, since the query is built from the tenant type and the tenant id
  // together.
  page->_watch();
}

void PaymentVerificationPage::_watch() {
  // A school user without an office school has no tenant; no feed is opened and the empty text
  // stays.
  if (m_tenantId.isEmpty()) return;
  m_stream = m_container.read(paymentConfigFirestoreServiceProvider)
                 .watchTransactions(m_tenantType, m_tenantId, std::nullopt, PaymentVerificationStatus::pending);
  const QPointer<PaymentVerificationPage> self(this);
  m_subscription = m_stream->listen([self](const PaymentFeed<PaymentTransaction>& feed) {
    if (!self) return;
    // A failed list shows as empty.
    self->m_transactions = feed.items;
    self->_render();
  });
}

// Both labels of the method appear side by side whatever the app language is, and the amount has
// two decimals.
QString PaymentVerificationPage::amountLine(const PaymentTransaction& t) {
  return QStringLiteral("₹") + kit::fixed(t.amount, 2) + QStringLiteral(" | ") + PaymentMethodTypeX::label(t.method) +
         QStringLiteral(" / ") + PaymentMethodTypeX::labelHi(t.method);
}

QStringList PaymentVerificationPage::shownIds() const {
  QStringList ids;
  for (const PaymentTransaction& t : m_transactions) ids << t.id;
  return ids;
}

// Gives the texts of a card in the order they are shown: four for a payment with a reference,
// three for one without. An id that is not listed gives an empty list.
QStringList PaymentVerificationPage::cardLines(const QString& transactionId) const {
  const PaymentTransaction* t = _listed(transactionId);
  if (!t) return {};
  QStringList lines{t->payerName, amountLine(*t), typeLine(*t)};
  if (t->transactionRef) lines << QStringLiteral("Ref: ") + *t->transactionRef;
  return lines;
}

// The pointer leads into m_transactions and holds only until the next feed event replaces that
// list, so approve and reject copy the payment before they wait for anything.
const PaymentTransaction* PaymentVerificationPage::_listed(const QString& id) const {
  for (const PaymentTransaction& t : m_transactions) {
    if (t.id == id) return &t;
  }
  return nullptr;
}

// Draws the cards from m_transactions and m_busy, on each feed event and on each change of the
// busy state. New ProofImage widgets are made each time, and each starts its own load.
void PaymentVerificationPage::_render() {
  // A click on Approve gets here through _setBusy while the button's own handler is still running,
  // so the old cards must not be deleted on the spot.
  LayoutTools::clearLater(m_listBox);
  if (m_transactions.isEmpty()) {
    m_states.setMessage(BiText("No pending payments.", "कोई लंबित भुगतान नहीं।"));
    m_views->setCurrentWidget(m_states.messageBox);
    return;
  }
  for (const PaymentTransaction& t : m_transactions) {
    auto* card = new AppCard({.name = QStringLiteral("paymentVerificationCard")});
    QVBoxLayout* lines = card->column();
    lines->setSpacing(AppSpace::xs);
    lines->addWidget(verificationText(
        t.payerName, {.role = AppType::title.weighted(700), .name = QStringLiteral("paymentVerificationPayer")}));
    lines->addWidget(verificationText(amountLine(t), {.role = AppType::body, .name = QStringLiteral("paymentVerificationAmount")}));
    lines->addWidget(verificationText(typeLine(t), {.role = AppType::caption,
                                                    .color = AppColors::secondaryText,
                                                    .name = QStringLiteral("paymentVerificationType")}));
    if (t.transactionRef)
      lines->addWidget(verificationText(QStringLiteral("Ref: ") + *t.transactionRef,
                                        {.role = AppType::caption,
                                         .color = AppColors::secondaryText,
                                         .name = QStringLiteral("paymentVerificationRef")}));
    if (t.proofImageUrl) lines->addWidget(new PaymentPages::ProofImage(m_container, *t.proofImageUrl), 0, Qt::AlignLeft);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(AppSpace::s);
    // The buttons capture the id and not the payment, because t belongs to a list that the next
    // event replaces. The id is looked up again at the click.
    const QString id = t.id;
    // Both labels stay English in both languages.
    auto* rejectButton = new AppButton(BiText("Reject"), [this, id] { reject(id); },
                                       {.fullWidth = true,
                                        .icon = AppIcons::close,
                                        .iconTone = ButtonTone::danger,
                                        .variant = AppButtonVariant::outlined});
    rejectButton->setObjectName(QStringLiteral("paymentVerificationReject"));
    auto* approveButton =
        new AppButton(BiText("Approve"), [this, id] { approve(id); }, {.fullWidth = true, .icon = AppIcons::check});
    approveButton->setObjectName(QStringLiteral("paymentVerificationApprove"));
    // While an approval runs, the buttons on all cards lose their action, in step with the m_busy
    // checks in approve and reject.
    if (m_busy) {
      rejectButton->setAction({});
      approveButton->setAction({});
    }
    buttons->addWidget(rejectButton, 1);
    buttons->addWidget(approveButton, 1);
    lines->addLayout(buttons);
    m_list->addWidget(card);
  }
  // The column was added to the stack last, so the last index is the list; a view added after it
  // would be shown instead.
  m_views->setCurrentIndex(m_views->count() - 1);
}

void PaymentVerificationPage::_setBusy(bool busy) {
  // Skips the rebuild of the cards when nothing changes.
  if (m_busy == busy) return;
  m_busy = busy;
  _render();
}

// True means that the approval was started, not that it succeeded; the outcome shows later in a
// snack bar. False means that the id is not listed or that another approval is still running.
bool PaymentVerificationPage::approve(const QString& transactionId) {
  const PaymentTransaction* t = _listed(transactionId);
  if (!t || m_busy) return false;
  kit::detached(_runApprove(QPointer<PaymentVerificationPage>(this), *t), kVerificationTag);
  return true;
}

// Marks the page busy, stores the approval, makes and shares a receipt for a school, then frees
// the page and reports. The payment is passed by value, since the list may be replaced during the
// waits.
QCoro::Task<> PaymentVerificationPage::_runApprove(QPointer<PaymentVerificationPage> page,
                                                   PaymentTransaction transaction) {
  if (!page) co_return;
  // The container and the tenant type are read up front, because the page may be gone after the
  // first wait.
  kit::ProviderContainer& container = page->m_container;
  const PaymentTenantType tenantType = page->m_tenantType;
  page->_setBusy(true);
  // Holds the error text until the busy state is cleared, so success and caught errors share the
  // cleanup below.
  std::optional<QString> failure;
  try {
    // Comes first, so a payment whose approval throws gets no receipt.
    co_await container.read(paymentVerificationServiceProvider).approve(transaction.payerName, transaction);
    if (tenantType == PaymentTenantType::school) {
      const std::optional<School> school =
          co_await container.read(schoolFirestoreServiceProvider).getSchool(transaction.tenantId);
      // Without a school record, or with the page closed or hidden, the receipt is skipped and the
      // approval still stands.
      if (school && page && page->isVisible()) {
        // The payment passed in was listed as pending, so the receipt is made from a copy marked
        // approved.
        const PaymentTransaction approved =
            transaction.copyWith({.status = PaymentVerificationStatus::approved});
        const QString path = co_await PaymentReceiptService::generateFeeReceipt(*school, approved);
        co_await ErpExportService::shareFile(path, QStringLiteral("Payment Receipt"));
      }
    }
  } catch (const PaymentAlreadyDecided& e) {
    failure = e.message();
  } catch (const std::exception& e) {
    failure = QString::fromUtf8(e.what());
  }
  if (!page) co_return;
  // Cleared before the visibility test, so a page hidden during the approval has working buttons
  // when it is shown again.
  page->_setBusy(false);
  if (!page->isVisible()) co_return;
  if (failure) {
    AppSnackBar::show(page, *failure, {.background = AppColors::color(AppColors::danger)});
    co_return;
  }
  AppSnackBar::show(page, ::tr("Payment approved", "स्वीकृत"));
}

// Opens the dialog that asks for a reason and returns it, or null when the id is not listed or an
// approval is running. Nothing is decided yet: the confirm button starts _runReject.
AppDialog* PaymentVerificationPage::reject(const QString& transactionId) {
  const PaymentTransaction* listed = _listed(transactionId);
  if (!listed || m_busy) return nullptr;
  // The dialog can stay open across feed events, so it works on its own copy.
  const PaymentTransaction transaction = *listed;
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(AppSpace::s);
  auto* reason = new TextField({.label = BiText("Reason", "कारण"), .name = QStringLiteral("paymentRejectReason")});
  column->addWidget(reason);
  auto* failure = new AppText({}, {.color = AppColors::danger, .name = QStringLiteral("paymentRejectError")});
  failure->setTextFormat(Qt::PlainText);
  failure->hide();
  column->addWidget(failure);
  // The title and both actions stay English in both languages.
  AppDialog* dialog =
      AppDialog::open(this, {.title = BiText("Reject Payment"),
                             .content = content,
                             .buttons = {{.label = BiText("Cancel"), .name = QStringLiteral("paymentRejectCancel")},
                                         {.label = BiText("Reject"),
                                          .tone = DialogTone::danger,
                                          .name = QStringLiteral("paymentRejectConfirm"),
                                          .closes = false}},
                             .name = QStringLiteral("paymentReject"),
                             .minWidth = 420});
  const QPointer<PaymentVerificationPage> self(this);
  // The reason field and the error text are plain pointers to widgets inside the dialog, so this
  // guard must be tested before they are touched.
  const QPointer<AppDialog> guard(dialog);
  connect(dialog, &AppDialog::answered, this, [self, guard, reason, failure, transaction](int index) {
    // Index 0 is Cancel and 1 is Reject. Reject does not close the dialog by itself, so it could
    // be pressed again during the wait; the loading test drops that second press.
    if (index != 1 || !self || !guard || guard->button(1)->isLoading()) return;
    const QString typed = reason->text().trimmed();
    // Clears the error of an earlier try before a new one starts.
    failure->hide();
    // A reason of spaces only is sent as "Invalid payment", while one with spaces around it is
    // sent trimmed.
    kit::detached(_runReject(self, guard, typed.isEmpty() ? QStringLiteral("Invalid payment") : typed, transaction),
                  kVerificationTag);
  });
  return dialog;
}

// Leaves m_busy alone, unlike an approval: the loading state of the dialog's confirm button blocks
// a second request.
QCoro::Task<> PaymentVerificationPage::_runReject(QPointer<PaymentVerificationPage> page, QPointer<AppDialog> dialog,
                                                  QString reason, PaymentTransaction transaction) {
  if (!page) co_return;
  kit::ProviderContainer& container = page->m_container;
  if (dialog) dialog->button(1)->setLoading(true);
  std::optional<QString> error;
  try {
    co_await container.read(paymentVerificationServiceProvider).reject(reason, transaction);
  } catch (const PaymentAlreadyDecided& e) {
    error = e.message();
  } catch (const std::exception& e) {
    error = QString::fromUtf8(e.what());
  }
  if (dialog) {
    // Loading ends before the error is shown, because the answer handler ignores presses while it
    // is set and a retry would be impossible.
    dialog->button(1)->setLoading(false);
    if (error) {
      // The dialog stays open with the reason as typed.
      if (auto* failure = dialog->findChild<AppText*>(QStringLiteral("paymentRejectError")))
        dialog->showFailure(failure, *error);
      co_return;
    }
    dialog->done(1);
  }
  // Closing the dialog during the wait does not stop the request, so a success is still reported
  // on the page if that is visible.
  if (!error && page && page->isVisible()) AppSnackBar::show(page, ::tr("Payment rejected", "अस्वीकृत"));
}
