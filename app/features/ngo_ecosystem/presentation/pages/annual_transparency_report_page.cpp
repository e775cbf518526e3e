/*
 * Shows a spinner, reads the current year's figures once in the background, then builds the report
 * and swaps it in. The constructor starts _load, which hands its result to _fill; _fill keeps a
 * copy of the figures, adds the lines through _row and creates the download button. That button
 * passes the kept copy to the report service, so the PDF is made from the same figures as the
 * screen. Both coroutines are static and hold the page by QPointer, because it can be closed while
 * they wait.
 */
#include "features/ngo_ecosystem/presentation/pages/annual_transparency_report_page.h"

#include "core/navigation/app_page_scaffold.h"
#include "features/ngo_ecosystem/data/services/ngo_annual_report_service.h"
#include "kit/async.h"
#include "kit/date_time.h"
#include "kit/money.h"
#include "kit/provider.h"
#include "shared/widgets/app_divider.h"
#include "shared/widgets/app_text.h"
#include "shared/widgets/common_primary_button.h"
#include "shared/widgets/page_column.h"
#include "shared/widgets/page_message.h"
#include "shared/widgets/page_states.h"

#include <QHBoxLayout>
#include <QStackedLayout>

namespace {

const QString kAnnualReportPageTag = QStringLiteral("AnnualTransparencyReportPage");

// The amount goes through paise before it becomes whole rupees, so the rounding is left to the
// money helpers. QString::number ignores the locale and adds no grouping separators.
QString annualRupees(double rupees) {
  return QStringLiteral("₹") + QString::number(kit::wholeRupeesOf(kit::paiseOf(rupees)));
}

}  // namespace

AnnualTransparencyReportPage::AnnualTransparencyReportPage(kit::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container) {
  setObjectName(QStringLiteral("annualTransparencyReportPage"));
  auto* body = new QWidget;
  m_stack = new QStackedLayout(body);
  const PageStates states = addPageStates(m_stack, QStringLiteral("annualReport"));
  m_loading = states.loading;
  m_column = new PageColumn({.width = PageColumn::Width::wide, .name = QStringLiteral("annualReportColumn")});
  m_stack->addWidget(m_column);
  m_stack->setCurrentWidget(m_loading);
  AppPageScaffold::fill(this, container, BiText("Annual Report", "वार्षिक रिपोर्ट"), body);
  // This has to come last: a QCoro task runs at once up to its first suspension, so _load may
  // already reach _fill here, which needs m_stack and m_column.
  kit::detached(_load(QPointer<AnnualTransparencyReportPage>(this), &m_container), kAnnualReportPageTag);
}

bool AnnualTransparencyReportPage::showsProgress() const {
  return m_stack->currentWidget() == m_loading;
}

// The container is passed as a pointer so that the coroutine never goes through the page to reach
// it; it must outlive the load.
QCoro::Task<> AnnualTransparencyReportPage::_load(QPointer<AnnualTransparencyReportPage> page,
                                                  kit::ProviderContainer* container) {
  std::optional<AnnualTransparencyData> data;
  try {
    // The year comes from the local clock when the page opens. A page left open past New Year
    // keeps the figures it loaded.
    const int year = kit::LocalDateTime::now().year();
    data = co_await container->read(ngoEcosystemServiceProvider).buildAnnualData(year);
  } catch (...) {
    // Figures that cannot be read are no message: the spinner stays.
  }
  // The page is tested after the wait, since it may have been destroyed meanwhile. Empty data
  // means that the read threw.
  if (!page || !data) co_return;
  page->_fill(*data);
}

// Adds one line to the column and the same two texts to m_rows, so rows() matches the screen as
// long as each line is added here, in display order.
void AnnualTransparencyReportPage::_row(const QString& label, const QString& value) {
  auto* row = new QWidget;
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, AppSpace::xs, 0, AppSpace::xs);
  layout->setSpacing(AppSpace::m);
  auto* name = new AppText(BiText(label));
  // Project names come from the data; as plain text, a name with angle brackets shows as typed
  // instead of being read as markup.
  name->setTextFormat(Qt::PlainText);
  auto* amount = new AppText(
      BiText(value),
      {.role = AppType::body.weighted(700), .align = Qt::AlignRight | Qt::AlignVCenter, .wrap = false});
  // The label takes the spare width, while the amount keeps its own width and stays on one line.
  layout->addWidget(name, 1);
  layout->addWidget(amount, 0);
  m_column->add(row);
  m_rows.append({label, value});
}

// Meant for a single call per page: m_rows is emptied first, but the widgets already in m_column
// are not removed.
void AnnualTransparencyReportPage::_fill(const AnnualTransparencyData& data) {
  m_data = data;
  m_rows.clear();
  // The heading, the figure labels and the projects' heading are the same in both languages.
  m_column->add(
      new AppText(BiText(QStringLiteral("Public Transparency Report ") + QString::number(data.year)),
                  {.role = AppType::title, .name = QStringLiteral("annualReportHeading")}));
  m_column->add(new AppText(BiText("Open to the public", "सार्वजनिक पारदर्शिता रिपोर्ट"),
                            {.color = AppColors::secondaryText}));
  _row(QStringLiteral("Total Donations"), annualRupees(data.totalDonations));
  _row(QStringLiteral("Total Expenses"), annualRupees(data.totalExpenses));
  _row(QStringLiteral("CSR Contributions"), annualRupees(data.csrTotal));
  _row(QStringLiteral("Beneficiaries"), QString::number(data.beneficiaries));
  _row(QStringLiteral("Schools Impacted"), QString::number(data.schools));
  m_column->add(new AppDivider);
  m_column->add(
      new AppText(BiText(QStringLiteral("Project-wise Expenses")), {.role = AppType::title.weighted(700)}));
  for (const auto& [project, rupees] : data.projectExpenses) _row(project, annualRupees(rupees));
  m_download = new CommonPrimaryButton(BiText("Download PDF", "PDF डाउनलोड"), [this] { _download(); },
                                       {.icon = AppIcons::download});
  m_download->setObjectName(QStringLiteral("annualReportDownload"));
  m_column->add(m_download);
  m_column->addStretch();
  m_stack->setCurrentWidget(m_column);
}

// Without loaded figures there is nothing to share. The coroutine gets its own copy of them, so
// closing the page does not take them away from a PDF in progress.
void AnnualTransparencyReportPage::_download() {
  if (!m_data) return;
  kit::detached(_share(QPointer<AnnualTransparencyReportPage>(this),
                       &m_container.read(ngoAnnualReportServiceProvider), *m_data),
                kAnnualReportPageTag);
}

QCoro::Task<> AnnualTransparencyReportPage::_share(QPointer<AnnualTransparencyReportPage> page,
                                                   NgoAnnualReportService* reports,
                                                   AnnualTransparencyData data) {
  // Nothing is shown when the PDF cannot be made or shared: the failure goes to the log.
  const ShareOutcome outcome = co_await reports->generateAndShare(std::move(data));
  // Reached only when sharing did not throw; after a failure the path of the previous download
  // stays.
  if (page) page->m_lastSaved = outcome.path;
}
