#include "features/payment_config/presentation/parent_payment_history_page.h"

#include "core/auth/session/auth_session_notifier.h"
#include "core/export/erp_export_service.h"
#include "core/l10n/app_locale.h"
#include "core/school_context/data/school_firestore_service.h"
#include "core/school_context/selected_school/selected_school_provider.h"
#include "core/theme/app_icon.h"
#include "core/theme/app_tokens.h"
#include "features/payment_config/data/payment_verification_service.h"
#include "features/payment_config/presentation/payment_pages.h"
#include "kit/async.h"
#include "kit/money.h"
#include "kit/provider.h"
#include "shared/widgets/admin_tab_frame.h"
#include "shared/widgets/app_card.h"
#include "shared/widgets/app_dialog.h"
#include "shared/widgets/app_divider.h"
#include "shared/widgets/app_icon_view.h"
#include "shared/widgets/app_list_tile.h"
#include "shared/widgets/app_snack_bar.h"
#include "shared/widgets/app_text.h"
#include "shared/widgets/common_primary_button.h"
#include "shared/widgets/layout_tools.h"
#include "shared/widgets/page_column.h"
#include "shared/widgets/qr_code_view.h"
#include "shared/widgets/select_box.h"
#include "shared/widgets/text_field.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QTabBar>
#include <QVBoxLayout>

#include <exception>

namespace {

const QString kParentPaymentsTag = QStringLiteral("ParentPaymentHistoryPage");
constexpr int kFeeQrSide = 160;

using PaymentPages::listIn;
using PaymentPages::plainText;

// A card of a status list: a leading icon, a bold title and a caption.
AppCard* statusCard(AppIcon icon, QRgb iconColor, const QString& title, const QString& subtitle, const QString& name) {
  auto* card = new AppCard({.elevation = AppCard::Elevation::flat, .name = name});
  auto* row = new QHBoxLayout;
  row->setSpacing(AppSpace::m);
  row->addWidget(new AppIconView(icon, {.size = 28, .color = iconColor}), 0, Qt::AlignVCenter);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(AppSpace::xxs);
  texts->addWidget(plainText(BiText(title), {.role = AppType::bodyLarge.weighted(700), .name = name + "Title"}));
  texts->addWidget(plainText(BiText(subtitle), {.role = AppType::caption, .color = AppColors::secondaryText, .name = name + "Subtitle"}));
  row->addLayout(texts, 1);
  card->column()->addLayout(row);
  return card;
}

QString failureText(const std::exception& e) {
  if (const auto* denied = dynamic_cast<const PaymentAccessDenied*>(&e)) return denied->message();
  return QString::fromUtf8(e.what());
}

}  // namespace

// ---- Pay

ParentPayTab::ParentPayTab(kit::ProviderContainer& container, QString schoolId, AppUser user, QWidget* parent)
    : QWidget(parent), m_container(container), m_schoolId(std::move(schoolId)), m_user(std::move(user)) {
  setObjectName(QStringLiteral("parentPayTab"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* column = new PageColumn({.width = PageColumn::Width::wide, .name = QStringLiteral("parentPayColumn")});
  column->add(plainText(BiText("Scan & Pay", "स्कैन कर भुगतान करें"), {.role = AppType::title.weighted(700)}));
  m_qrBox = column->add(new QWidget);
  m_qrList = listIn(m_qrBox);
  column->add(new AppDivider);
  // English in both languages.
  column->add(plainText(BiText("UPI / Bank Details (masked)"), {.role = AppType::title.weighted(700)}));
  m_accountBox = column->add(new QWidget);
  m_accountList = listIn(m_accountBox);
  auto* submit = new CommonPrimaryButton(BiText("Submit Manual Payment", "मैन्युअल भुगतान"), [this] { openSubmission(); },
                                         {.icon = AppIcons::upload});
  submit->setObjectName(QStringLiteral("parentSubmitPayment"));
  if (m_schoolId.isEmpty()) submit->setAction({});
  column->add(submit, 0, Qt::AlignLeft);
  column->addStretch(1);
  layout->addWidget(column);

  if (!m_schoolId.isEmpty()) {
    PaymentConfigFirestoreService& config = container.read(paymentConfigFirestoreServiceProvider);
    const QPointer<ParentPayTab> self(this);
    m_accountStream = config.watchAccounts(PaymentTenantType::school, m_schoolId);
    m_accountSubscription = m_accountStream->listen([self](const PaymentFeed<PaymentAccount>& feed) {
      if (!self) return;
      self->m_accounts = feed.items;  // a failed list shows as empty
      self->_render();
    });
    m_qrStream = config.watchQrCodes(PaymentTenantType::school, m_schoolId);
    m_qrSubscription = m_qrStream->listen([self](const PaymentFeed<PaymentQrCode>& feed) {
      if (!self) return;
      self->m_qrCodes = feed.items;
      self->_render();
    });
  }
  _render();
}

QString ParentPayTab::maskedTail(const QString& accountNumber) {
  return QStringLiteral(" | ***") + (accountNumber.size() < 4 ? accountNumber : accountNumber.right(4));
}

QStringList ParentPayTab::qrTitles() const {
  return m_qrTitles;
}

QStringList ParentPayTab::qrPayloads() const {
  return m_qrPayloads;
}

QStringList ParentPayTab::accountLines() const {
  return m_accountLines;
}

void ParentPayTab::_render() {
  LayoutTools::clearLater(m_qrBox);
  LayoutTools::clearLater(m_accountBox);
  m_qrTitles.clear();
  m_qrPayloads.clear();
  m_accountLines.clear();
  for (const PaymentQrCode& qr : m_qrCodes) {
    if (qr.purpose != QrPaymentPurpose::schoolFees) continue;
    auto* card = new AppCard({.name = QStringLiteral("parentFeeQrCard")});
    auto* image = new QrCodeView(kFeeQrSide);
    image->setObjectName(QStringLiteral("parentFeeQr"));
    image->setPayload(qr.displayPayload());
    card->column()->addWidget(image, 0, Qt::AlignHCenter);
    card->column()->addWidget(plainText(BiText(qr.title), {.role = AppType::body.weighted(600),
                                                           .align = Qt::AlignHCenter,
                                                           .name = QStringLiteral("parentFeeQrTitle")}));
    m_qrList->addWidget(card);
    m_qrTitles << qr.title;
    m_qrPayloads << qr.displayPayload();
  }
  if (m_qrTitles.isEmpty())
    m_qrList->addWidget(plainText(BiText("Ask the school to configure the fee QR.", "स्कूल से फीस QR कॉन्फ़िगर करवाएं।"),
                                  {.role = AppType::body, .color = AppColors::secondaryText,
                                   .name = QStringLiteral("parentNoFeeQr")}));
  for (const PaymentAccount& account : m_accounts) {
    const QString upi = QStringLiteral("UPI: ") + (account.upiId && !account.upiId->isEmpty() ? *account.upiId : QStringLiteral("—"));
    const QString bank = QStringLiteral("Bank: ") + account.bankName + maskedTail(account.accountNumber);
    m_accountList->addWidget(new AppListTile(BiText(account.accountName), {},
                                             {.icon = AppIcons::wallet,
                                              .lines = {BiText(upi), BiText(bank)},
                                              .chevron = false,
                                              .name = QStringLiteral("parentAccountTile")}));
    m_accountLines << account.accountName + QLatin1Char('\n') + upi + QLatin1Char('\n') + bank;
  }
}

std::optional<qint64> ParentPayTab::submittedPaise(const QString& typed) {
  const std::optional<qint64> paise = kit::typedPaise(typed.trimmed());
  if (!paise || *paise <= 0) return std::nullopt;
  return paise;
}

AppDialog* ParentPayTab::openSubmission() {
  if (m_schoolId.isEmpty()) return nullptr;
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(AppSpace::s);
  // Everything in this dialog stays English in both languages.
  auto* amount = new TextField({.label = BiText("Amount ₹"), .name = QStringLiteral("parentPaymentAmount")});
  amount->edit()->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  auto* reference = new TextField({.label = BiText("UPI/Bank Ref No."), .name = QStringLiteral("parentPaymentRef")});
  auto* method = new SelectBox({.name = QStringLiteral("parentPaymentMethod")});
  method->setChoices({{paymentEnumName(PaymentMethodType::upi), BiText("UPI")},
                      {paymentEnumName(PaymentMethodType::bankTransfer), BiText("Bank Transfer")},
                      {paymentEnumName(PaymentMethodType::cash), BiText("Cash")}},
                     paymentEnumName(PaymentMethodType::upi));
  auto* failure = new AppText({}, {.color = AppColors::danger, .name = QStringLiteral("parentPaymentError")});
  failure->setTextFormat(Qt::PlainText);
  failure->hide();
  column->addWidget(amount);
  column->addWidget(reference);
  column->addWidget(method);
  column->addWidget(failure);
  AppDialog* dialog =
      AppDialog::open(this, {.title = BiText("Submit Payment Proof"),
                             .content = content,
                             .buttons = {{.label = BiText("Cancel"), .name = QStringLiteral("parentPaymentCancel")},
                                         {.label = BiText("Submit"),
                                          .tone = DialogTone::primary,
                                          .name = QStringLiteral("parentPaymentSubmit"),
                                          .closes = false}},
                             .name = QStringLiteral("parentPayment"),
                             .minWidth = 420});
  const QPointer<ParentPayTab> self(this);
  const QPointer<AppDialog> guard(dialog);
  const QPointer<AppText> failureGuard(failure);
  connect(dialog, &AppDialog::answered, this, [self, guard, failureGuard, amount, reference, method](int index) {
    if (index != 1 || !self || !guard || guard->button(1)->isLoading()) return;
    // An amount that is no number, or not above 0, sends nothing and says nothing.
    const std::optional<qint64> paise = submittedPaise(amount->text());
    if (!paise) return;
    const QString ref = reference->text().trimmed();
    const PaymentMethodType chosen =
        paymentEnumFrom(method->value(), PaymentMethodType::upi);
    kit::detached(_runSubmit(self, guard, failureGuard, kit::rupeesOf(*paise), chosen,
                             ref.isEmpty() ? std::nullopt : std::optional<QString>(ref)),
                  kParentPaymentsTag);
  });
  return dialog;
}

QCoro::Task<> ParentPayTab::_runSubmit(QPointer<ParentPayTab> tab, QPointer<AppDialog> dialog, QPointer<AppText> failure,
                                       double amount, PaymentMethodType method, std::optional<QString> reference) {
  if (!tab) co_return;
  PaymentVerificationService& verification = tab->m_container.read(paymentVerificationServiceProvider);
  const QString schoolId = tab->m_schoolId;
  const QString payer = tab->m_user.name;
  if (dialog) dialog->button(1)->setLoading(true);
  std::optional<QString> error;
  try {
    co_await verification.submitManualPayment(schoolId, amount, method, payer, reference);
  } catch (const std::exception& e) {
    error = failureText(e);
  }
  if (!dialog) co_return;
  dialog->button(1)->setLoading(false);
  if (error) {
    if (failure) dialog->showFailure(failure, *error);
    co_return;
  }
  dialog->done(1);
  if (tab) AppSnackBar::show(tab, ::tr("Submitted for verification", "सत्यापन हेतु भेजा गया"));
}

// ---- History

ParentHistoryTab::ParentHistoryTab(kit::ProviderContainer& container, QString schoolId, AppUser user, QWidget* parent)
    : QWidget(parent), m_container(container), m_schoolId(std::move(schoolId)), m_user(std::move(user)) {
  setObjectName(QStringLiteral("parentHistoryTab"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* column = new PageColumn({.width = PageColumn::Width::wide, .name = QStringLiteral("parentHistoryColumn")});
  m_listBox = column->add(new QWidget);
  m_list = listIn(m_listBox);
  column->addStretch(1);
  layout->addWidget(column);
  if (!m_schoolId.isEmpty() && !m_user.uid.isEmpty()) {
    m_stream = container.read(paymentConfigFirestoreServiceProvider)
                   .watchTransactions(PaymentTenantType::school, m_schoolId, m_user.uid);
    const QPointer<ParentHistoryTab> self(this);
    m_subscription = m_stream->listen([self](const PaymentFeed<PaymentTransaction>& feed) {
      if (!self) return;
      self->m_transactions = feed.items;
      self->_render();
    });
  }
  _render();
}

QString ParentHistoryTab::titleLine(const PaymentTransaction& t) {
  return QStringLiteral("₹") + PaymentPages::wholeRupees(t.amount) + QStringLiteral(" — ") +
         PaymentVerificationStatusX::label(t.status);
}

QString ParentHistoryTab::subtitleLine(const PaymentTransaction& t) {
  return PaymentMethodTypeX::label(t.method) + QStringLiteral(" | ") + PaymentPages::dayMonthYear(t.createdAt.toQDate());
}

QStringList ParentHistoryTab::shownIds() const {
  QStringList ids;
  for (const PaymentTransaction& t : m_transactions) ids << t.id;
  return ids;
}

QStringList ParentHistoryTab::cardLines(const QString& transactionId) const {
  for (const PaymentTransaction& t : m_transactions) {
    if (t.id != transactionId) continue;
    QStringList lines{titleLine(t), subtitleLine(t)};
    if (t.status == PaymentVerificationStatus::approved) lines << QStringLiteral("download");
    return lines;
  }
  return {};
}

void ParentHistoryTab::_render() {
  LayoutTools::clearLater(m_listBox);
  if (m_transactions.isEmpty()) {
    m_list->addWidget(plainText(BiText("No payment history yet.", "अभी कोई भुगतान इतिहास नहीं।"),
                                {.role = AppType::body, .color = AppColors::secondaryText,
                                 .align = Qt::AlignHCenter, .name = QStringLiteral("parentHistoryEmpty")}));
    return;
  }
  for (const PaymentTransaction& t : m_transactions) {
    const bool approved = t.status == PaymentVerificationStatus::approved;
    const QString id = t.id;
    std::function<void()> tap;
    if (approved) tap = [this, id] { downloadReceipt(id); };
    m_list->addWidget(new AppListTile(BiText(titleLine(t)), tap,
                                      {.icon = approved ? AppIcons::checkCircle : AppIcons::pending,
                                       .iconColor = approved ? AppColors::success : AppColors::warning,
                                       .lines = {BiText(subtitleLine(t))},
                                       .chevron = false,
                                       .trailingIcon = approved ? std::optional<AppIcon>(AppIcons::download) : std::nullopt,
                                       .name = QStringLiteral("parentHistoryTile")}));
  }
}

bool ParentHistoryTab::downloadReceipt(const QString& transactionId) {
  if (m_downloading) return false;
  for (const PaymentTransaction& t : m_transactions) {
    if (t.id != transactionId || t.status != PaymentVerificationStatus::approved) continue;
    kit::detached(_runDownload(QPointer<ParentHistoryTab>(this), t), kParentPaymentsTag);
    return true;
  }
  return false;
}

QCoro::Task<> ParentHistoryTab::_runDownload(QPointer<ParentHistoryTab> tab, PaymentTransaction transaction) {
  if (!tab) co_return;
  tab->m_downloading = true;
  SchoolFirestoreService& schools = tab->m_container.read(schoolFirestoreServiceProvider);
  const QString schoolId = tab->m_schoolId;
  std::optional<QString> error;
  try {
    const std::optional<School> school = co_await schools.getSchool(schoolId);
    if (school) {
      const QString path = co_await PaymentReceiptService::generateFeeReceipt(*school, transaction);
      co_await ErpExportService::shareFile(path, QStringLiteral("Fee Receipt"));
    }
  } catch (const std::exception& e) {
    error = failureText(e);
  }
  if (!tab) co_return;
  tab->m_downloading = false;
  if (error) AppSnackBar::show(tab, *error, {.background = AppColors::color(AppColors::danger)});
}

// ---- Pending

ParentPendingTab::ParentPendingTab(kit::ProviderContainer& container, QString schoolId, AppUser user, QWidget* parent)
    : QWidget(parent), m_container(container), m_schoolId(std::move(schoolId)), m_user(std::move(user)) {
  setObjectName(QStringLiteral("parentPendingTab"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* column = new PageColumn({.width = PageColumn::Width::wide, .name = QStringLiteral("parentPendingColumn")});
  m_listBox = column->add(new QWidget);
  m_list = listIn(m_listBox);
  column->addStretch(1);
  layout->addWidget(column);
  _render({});
}

QList<StudentFeeStatus> ParentPendingTab::visibleRows(const QList<StudentFeeStatus>& rows, const AppUser& user) {
  // Dues are personal: a parent sees their own children's only.
  if (user.role != UserRole::parent) return rows;
  QList<StudentFeeStatus> mine;
  for (const StudentFeeStatus& row : rows) {
    if (user.linkedStudentIds.contains(row.studentId)) mine << row;
  }
  return mine;
}

void ParentPendingTab::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  kit::detached(_load(QPointer<ParentPendingTab>(this)), kParentPaymentsTag);
}

QCoro::Task<> ParentPendingTab::_load(QPointer<ParentPendingTab> tab) {
  if (!tab || tab->m_schoolId.isEmpty()) co_return;
  ++tab->m_loads;
  if (tab->m_user.role == UserRole::parent && tab->m_user.linkedStudentIds.isEmpty()) {
    tab->_render({});
    co_return;
  }
  FeesFirestoreService& fees = tab->m_container.read(feesFirestoreServiceProvider);
  const QString schoolId = tab->m_schoolId;
  QList<StudentFeeStatus> rows;
  try {
    // A parent reads only their own children's dues; the school's staff the whole report.
    if (tab->m_user.role == UserRole::parent) {
      const QStringList children = tab->m_user.linkedStudentIds;
      rows = co_await fees.pendingReportFor(schoolId, children);
    } else {
      rows = co_await fees.pendingReport(schoolId);
    }
  } catch (const std::exception&) {
    // A failed load shows as nothing owed, as the Part's empty state does.
    rows.clear();
  }
  if (tab) tab->_render(visibleRows(rows, tab->m_user));
}

void ParentPendingTab::_render(const QList<StudentFeeStatus>& rows) {
  LayoutTools::clearLater(m_listBox);
  m_lines.clear();
  if (rows.isEmpty()) {
    m_list->addWidget(plainText(BiText("No pending fees.", "कोई बकाया शुल्क नहीं।"),
                                {.role = AppType::body, .color = AppColors::secondaryText,
                                 .align = Qt::AlignHCenter, .name = QStringLiteral("parentPendingEmpty")}));
    return;
  }
  for (const StudentFeeStatus& row : rows) {
    const QString title = QStringLiteral("Pending: ₹") + PaymentPages::wholeRupees(row.balance);
    const QString subtitle = QStringLiteral("Paid: ₹") + PaymentPages::wholeRupees(row.paid) + QStringLiteral(" / Due: ₹") +
                             PaymentPages::wholeRupees(row.total);
    m_list->addWidget(statusCard(AppIcons::warning, AppColors::warning, title, subtitle, QStringLiteral("parentPendingCard")));
    m_lines << title << subtitle;
  }
}

// ---- Page

ParentPaymentHistoryPage::ParentPaymentHistoryPage(kit::ProviderContainer& container, QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("parentPaymentHistoryPage"));
  const AppUser user = container.read(currentUserProvider);
  const QString schoolId = officeSchoolId(container, user);
  m_pay = new ParentPayTab(container, schoolId, user);
  m_history = new ParentHistoryTab(container, schoolId, user);
  m_pending = new ParentPendingTab(container, schoolId, user);
  const AdminTabFrame::Parts parts = AdminTabFrame::fill(this, container, BiText("Fee Payments", "शुल्क भुगतान"),
                                                         {{BiText("Pay", "भुगतान"), m_pay},
                                                          {BiText("History", "इतिहास"), m_history},
                                                          {BiText("Pending", "बकाया"), m_pending}},
                                                         {.name = QStringLiteral("parentPayments")});
  m_tabs = parts.tabs;
}
