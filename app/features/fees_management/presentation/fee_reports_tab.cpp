/*
 * Shows the day's takings and the pending dues, and sends the due reminders on request. Each
 * delivery of the day's payments rewrites the collection line and starts a new pending report, so
 * several reports can be under way at once; m_generation numbers them and only the newest may
 * draw. The reminders run apart from this, with m_reminding allowing one run at a time. Both
 * coroutines are static and hold the tab through a QPointer, because it may be destroyed while
 * they wait.
 */
#include "features/fees_management/presentation/fee_reports_tab.h"

#include "core/theme/app_icon.h"
#include "core/theme/app_tokens.h"
#include "features/fees_management/data/fee_texts.h"
#include "kit/async.h"
#include "kit/provider.h"
#include "shared/widgets/app_card.h"
#include "shared/widgets/app_icon_view.h"
#include "shared/widgets/app_snack_bar.h"
#include "shared/widgets/app_text.h"
#include "shared/widgets/common_primary_button.h"
#include "shared/widgets/layout_tools.h"
#include "shared/widgets/page_column.h"
#include "shared/widgets/page_message.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <exception>

namespace {

const QString kReportsTabTag = QStringLiteral("FeeReportsTab");

AppText* reportsTabText(const QString& text, AppTextOptions options) {
  auto* label = new AppText(BiText(text), std::move(options));
  // Plain text keeps an id such as "<b>7</b>" as it is written; a label left to detect the format
  // could read it as markup.
  label->setTextFormat(Qt::PlainText);
  return label;
}

}  // namespace

FeeReportsTab::FeeReportsTab(kit::ProviderContainer& container, QString schoolId, QWidget* parent)
    : QWidget(parent), m_container(container), m_schoolId(std::move(schoolId)) {
  setObjectName(QStringLiteral("feeReportsTab"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* column = new PageColumn({.width = PageColumn::Width::wide, .name = QStringLiteral("feeReportsColumn")});

  auto* card = new AppCard({.name = QStringLiteral("feeDailyCard")});
  auto* row = new QHBoxLayout;
  row->setSpacing(AppSpace::m);
  row->addWidget(new AppIconView(AppIcons::calendarToday, {.size = 32, .color = AppColors::primary}), 0,
                 Qt::AlignVCenter);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(AppSpace::xxs);
  texts->addWidget(new AppText(BiText("Daily Collection", "दैनिक संग्रह"),
                               {.role = AppType::bodyLarge.weighted(600), .name = QStringLiteral("feeDailyTitle")}));
  // This is the line an empty day gives, shown until the first delivery.
  m_collection = reportsTabText(QStringLiteral("₹0 · 0 payments"),
                                {.role = AppType::title.weighted(700), .name = QStringLiteral("feeDailyAmount")});
  texts->addWidget(m_collection);
  row->addLayout(texts, 1);
  card->column()->addLayout(row);
  column->add(card);

  // These three texts stay English in both languages.
  m_remind = new CommonPrimaryButton(BiText("Send Due Reminders to Parents"), [this] { sendReminders(); },
                                     {.labelWhileLoading = true, .icon = AppIcons::notifications});
  m_remind->setObjectName(QStringLiteral("feeSendReminders"));
  // Without a school the button gets an empty action; sendReminders tests for the same case, as it
  // can also be called directly.
  if (m_schoolId.isEmpty()) m_remind->setAction({});
  column->add(m_remind, 0, Qt::AlignLeft);
  column->add(new AppText(BiText("Pending Fees"),
                          {.role = AppType::title.weighted(700), .name = QStringLiteral("feePendingHeading")}));
  m_reportBox = column->add(new QWidget);
  m_report = new QVBoxLayout(m_reportBox);
  m_report->setContentsMargins(0, 0, 0, 0);
  m_report->setSpacing(AppSpace::xs);
  column->addStretch(1);
  layout->addWidget(column);
  // Starts the list with "No pending fees", which stands until the first report is drawn.
  _renderReport({});

  if (!m_schoolId.isEmpty()) {
    // "Today" is the day the tab was built.
    m_stream = container.read(feesFirestoreServiceProvider).watchPayments(m_schoolId, kit::LocalDateTime::now());
    // The listener may be called when the tab is already gone; the QPointer is null then and the
    // delivery is dropped.
    const QPointer<FeeReportsTab> self(this);
    m_subscription = m_stream->listen([self](const FeePaymentsFeed& feed) {
      if (self) self->_paymentsArrived(feed.payments);  // a failed list shows as empty
    });
  }
}

QString FeeReportsTab::collectionLine() const {
  return m_collection->text();
}

// The count is the number of payment records, not of students: two payments of ₹200 and ₹300 by
// one student read "₹500 · 2 payments".
void FeeReportsTab::_paymentsArrived(const QList<FeePayment>& payments) {
  m_collection->setText(BiText(QStringLiteral("₹") + FeeTexts::wholeRupees(FeesFirestoreService::dailyCollection(payments)) +
                               QStringLiteral(" · ") + QString::number(payments.size()) + QStringLiteral(" payments")));
  // Only the report asked for last is shown.
  kit::detached(_runReport(QPointer<FeeReportsTab>(this), ++m_generation), kReportsTabTag);
}

// `generation` is the number this run was given. If deliveries start runs 1 and 2 and run 1
// finishes last, 1 no longer equals m_generation and its rows are dropped, so old balances cannot
// replace newer ones.
QCoro::Task<> FeeReportsTab::_runReport(QPointer<FeeReportsTab> tab, int generation) {
  if (!tab) co_return;
  QList<StudentFeeStatus> rows;
  try {
    rows = co_await tab->m_container.read(feesFirestoreServiceProvider).pendingReport(tab->m_schoolId);
  } catch (const std::exception& e) {
    // A run that has been overtaken fails silently, since a newer one will report for itself.
    if (tab && generation == tab->m_generation)
      AppSnackBar::show(tab, QStringLiteral("Error: ") + QString::fromUtf8(e.what()),
                        {.background = AppColors::color(AppColors::danger)});
  }
  if (!tab || generation != tab->m_generation) co_return;
  tab->m_reportArrived = true;
  tab->_renderReport(rows);
}

void FeeReportsTab::_renderReport(const QList<StudentFeeStatus>& rows) {
  LayoutTools::clearLater(m_reportBox);
  // m_pending mirrors the rows on screen, so it is emptied with them and filled in the same loop.
  m_pending.clear();
  if (rows.isEmpty()) {
    auto* none = new PageMessage(BiText("No pending fees"));
    none->setObjectName(QStringLiteral("feeNoPending"));
    m_report->addWidget(none);
    return;
  }
  for (const StudentFeeStatus& r : rows) {
    auto* line = new QWidget;
    line->setObjectName(QStringLiteral("feePendingRow"));
    auto* l = new QHBoxLayout(line);
    l->setContentsMargins(0, AppSpace::xxs, 0, AppSpace::xxs);
    const QString balance = QStringLiteral("₹") + FeeTexts::wholeRupees(r.balance);
    l->addWidget(reportsTabText(r.studentId, {.role = AppType::body}), 1);
    l->addWidget(reportsTabText(balance, {.role = AppType::body.weighted(600), .color = AppColors::danger,
                                          .align = Qt::AlignRight | Qt::AlignVCenter}));
    m_report->addWidget(line);
    // Student S12 owing 900 rupees gives "S12|₹900", with the very balance text the row shows.
    m_pending << r.studentId + QLatin1Char('|') + balance;
  }
}

void FeeReportsTab::sendReminders() {
  // One press sends once: a second press during a run does nothing.
  if (m_reminding || m_schoolId.isEmpty()) return;
  // The flag does the blocking; the loading and disabled states only show it. All three are undone
  // together in _runReminders.
  m_reminding = true;
  m_remind->setLoading(true);
  m_remind->setEnabled(false);
  kit::detached(_runReminders(QPointer<FeeReportsTab>(this)), kReportsTabTag);
}

QCoro::Task<> FeeReportsTab::_runReminders(QPointer<FeeReportsTab> tab) {
  if (!tab) co_return;
  std::optional<QString> error;
  try {
    co_await tab->m_container.read(feesFirestoreServiceProvider).sendDueReminders(tab->m_schoolId);
  } catch (const std::exception& e) {
    error = QString::fromUtf8(e.what());
  }
  // The reminders go out one after another, so the wait can be long and the tab may have closed
  // meanwhile.
  if (!tab) co_return;
  // Reached after a failure too, as the exception was caught above; otherwise one failed run would
  // leave the button disabled.
  tab->m_reminding = false;
  tab->m_remind->setLoading(false);
  tab->m_remind->setEnabled(true);
  // A run without an error shows no message; the button simply becomes usable again.
  if (error)
    AppSnackBar::show(tab, QStringLiteral("Error: ") + *error, {.background = AppColors::color(AppColors::danger)});
}
