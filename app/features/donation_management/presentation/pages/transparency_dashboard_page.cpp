/*
 * Builds the public accounts page and keeps it current from three live streams: statistics, public
 * donations and utilization records. The constructor lays out the widgets first and subscribes
 * last, so a handler finds the labels and lists it fills in place. The statistics handler also
 * stores the figures and swaps the spinner for the content; the other two rebuild their lists.
 * Refresh and the export buttons start detached coroutines, and the exceptions these catch end in
 * the debug log, not on the screen.
 */
#include "features/donation_management/presentation/pages/transparency_dashboard_page.h"

#include "core/cloud/live_list.h"
#include "core/logging/app_logger.h"
#include "core/navigation/app_bar_actions.h"
#include "core/navigation/app_page_scaffold.h"
#include "core/routing/presentation/app_screens.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_tokens.h"
#include "features/donation_management/data/services/donation_report_service.h"
#include "features/donation_management/presentation/donation_management_look.h"
#include "features/donation_management/presentation/presenters/donation_screen_presenters.h"
#include "kit/async.h"
#include "kit/provider.h"
#include "kit/router.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/app_divider.h"
#include "shared/widgets/app_icon_view.h"
#include "shared/widgets/app_text.h"
#include "shared/widgets/layout_tools.h"
#include "shared/widgets/overscroll_refresh.h"
#include "shared/widgets/page_column.h"
#include "shared/widgets/page_states.h"
#include "shared/widgets/pie_chart.h"

#include <QHBoxLayout>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <stdexcept>

namespace {

const QString kTransparencyTag = QStringLiteral("TransparencyDashboardPage");

// A label on the left and its bold value on the right; gives the value.
AppText* addValueRow(PageColumn* column, BiText label, const QString& name) {
  auto* row = new QWidget;
  auto* h = new QHBoxLayout(row);
  h->setContentsMargins(0, 0, 0, 0);
  // The label's stretch of 1 takes all the spare width, which pushes the value to the right edge.
  // The value starts empty, and _showStats writes into the returned pointer when figures arrive.
  h->addWidget(new AppText(std::move(label), {.color = AppColors::secondaryText}), 1);
  auto* value = new AppText({}, {.role = AppType::bodyLarge.weighted(700), .wrap = false, .name = name});
  h->addWidget(value);
  column->add(row);
  return value;
}

// One compact line: an icon, a title over a subtitle, and the amount on the right.
QWidget* compactLine(AppIcon icon, const QString& title, const QString& subtitle, double amount,
                     const QString& name) {
  // The row's name is also the prefix for its texts: "expense" gives "expenseTitle",
  // "expenseSubtitle" and "expenseAmount". Rows of one list share these names, so a name
  // identifies the kind of line and not a single record.
  auto* row = new QWidget;
  row->setObjectName(name);
  auto* h = new QHBoxLayout(row);
  h->setContentsMargins(0, AppSpace::xs, 0, AppSpace::xs);
  h->setSpacing(AppSpace::m);
  // Top alignment keeps the icon beside the title when the texts grow to several lines.
  h->addWidget(new AppIconView(icon, {.color = DonationLook::statsBanner}), 0, Qt::AlignTop);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(AppSpace::xxs);
  texts->addWidget(new AppText(BiText(title), {.name = name + QStringLiteral("Title")}));
  texts->addWidget(new AppText(BiText(subtitle), {.role = AppType::caption,
                                                  .color = AppColors::secondaryText,
                                                  .name = name + QStringLiteral("Subtitle")}));
  h->addLayout(texts, 1);
  h->addWidget(new AppText(BiText(donation_screens::rupees(amount)),
                           {.role = AppType::label, .wrap = false, .name = name + QStringLiteral("Amount")}));
  return row;
}

// Puts an empty container into the column and gives back its layout. The page keeps just that
// layout; the container is reached again through parentWidget(), which the handlers use to clear a
// list before refilling it.
QVBoxLayout* addList(PageColumn* column) {
  auto* list = new QWidget;
  auto* v = new QVBoxLayout(list);
  v->setContentsMargins(0, 0, 0, 0);
  v->setSpacing(0);
  column->add(list);
  return v;
}

AppText* heading(BiText text) {
  return new AppText(std::move(text), {.role = AppType::sectionTitle});
}

}  // namespace

TransparencyDashboardPage::TransparencyDashboardPage(kit::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container) {
  setObjectName(QStringLiteral("TransparencyDashboardPage"));
  auto* body = new QWidget;
  // One stack holds the state views and the content, so a single view shows at a time.
  m_views = new QStackedLayout(body);
  const PageStates states = addPageStates(m_views, QStringLiteral("transparency"));

  auto* column = new PageColumn({.width = PageColumn::Width::wide});
  column->add(new AppText(BiText("Total Donations Received", "कुल दान"),
                          {.color = AppColors::secondaryText, .align = Qt::AlignCenter}));
  m_raised = column->add(new AppText({}, {.role = AppType::display,
                                          .color = DonationLook::statsBanner,
                                          .align = Qt::AlignCenter,
                                          .name = QStringLiteral("transparencyRaised")}));
  m_pie = column->add(new PieChart);
  m_pie->setObjectName(QStringLiteral("transparencyPie"));
  m_pie->setFixedHeight(DonationLook::pieHeight);
  m_utilized =
      addValueRow(column, BiText("Amount Utilized", "उपयोग"), QStringLiteral("transparencyUtilized"));
  m_balance = addValueRow(column, BiText("Remaining Balance", "शेष"), QStringLiteral("transparencyBalance"));
  m_donors = addValueRow(column, BiText("Total Donors", "कुल दाता"), QStringLiteral("transparencyDonors"));
  column->add(new AppDivider);
  column->add(heading(BiText("Recent Donations", "हाल के दान")));
  m_recent = addList(column);
  column->add(new AppDivider);
  column->add(heading(BiText("Project-wise Expenses", "परियोजना व्यय")));
  m_expenses = addList(column);

  auto* buttons = new QWidget;
  auto* h = new QHBoxLayout(buttons);
  h->setContentsMargins(0, AppSpace::m, 0, 0);
  h->setSpacing(AppSpace::m);
  // The lambda hands the page over as a QPointer because the coroutine can still be suspended when
  // the page is destroyed; a plain pointer would then dangle.
  auto* pdf = new AppButton(
      BiText("Export PDF"),
      [this] { kit::detached(_exportPdf(QPointer<TransparencyDashboardPage>(this)), kTransparencyTag); },
      {.icon = AppIcons::pictureAsPdf});
  pdf->setObjectName(QStringLiteral("transparencyExportPdf"));
  auto* excel = new AppButton(
      BiText("Export Excel"),
      [this] { kit::detached(_exportExcel(QPointer<TransparencyDashboardPage>(this)), kTransparencyTag); },
      {.icon = AppIcons::tableView, .tone = ButtonTone::success});
  excel->setObjectName(QStringLiteral("transparencyExportExcel"));
  h->addWidget(pdf);
  h->addWidget(excel);
  h->addStretch();
  column->add(buttons);
  column->addStretch();
  new OverscrollRefresh(column, [this] { refresh(); });
  m_content = column;
  m_views->addWidget(m_content);
  // The spinner stays until _showStats gets its first statistics. Donations and expenses that
  // arrive sooner fill their lists behind it.
  m_views->setCurrentWidget(states.loading);

  QList<QWidget*> actions;
  // Decided once, while the page is built: the action is either in the bar for the life of this
  // page or not at all.
  if (ScreenEntries::shows("/certificate_verify"_screen)) {
    auto* verify = AppBarActions::icon(
        AppIcons::verified,
        [this] {
          // The router is looked up at the click; without one the click does nothing.
          if (kit::AppRouter* router = kit::AppRouter::of(this)) router->push("/certificate_verify"_screen);
        },
        BiText("Verify Certificate"));
    verify->setObjectName(QStringLiteral("transparencyVerify"));
    actions << verify;
  }
  AppPageScaffold::fill(this, m_container, BiText("Transparency", "पारदर्शिता"), body, {.actions = actions});

  DonationFirestoreService& store = m_container.read(donationFirestoreServiceProvider);
  m_statsStream = store.watchPublicStatsStream();
  m_statsStream.listen(this, [this](const DonationStatsFeed& feed) { _showStats(feed); });
  m_recentStream = store.watchPublicDonations(true);
  m_recentStream.listen(this, [this](const DonationFeed<PublicDonation>& feed) { _showRecent(feed); });
  m_expenseStream = store.watchUtilization();
  m_expenseStream.listen(this, [this](const DonationFeed<UtilizationRecord>& feed) { _showExpenses(feed); });
}

// Starts the read and returns at once, so the caller learns neither when it ends nor whether it
// failed.
void TransparencyDashboardPage::refresh() {
  kit::detached(_reread(QPointer<TransparencyDashboardPage>(this)), kTransparencyTag);
}

void TransparencyDashboardPage::_showStats(const DonationStatsFeed& feed) {
  // Until statistics arrive only the spinner shows; a failed computation keeps the figures shown.
  if (!feed.stats) return;
  // Kept beyond this call for _exportPdf, which has nothing to report until it is set.
  m_stats = feed.stats;
  const DonationStats& stats = *m_stats;
  m_raised->setText(BiText(donation_screens::rupees(stats.raisedTotal)));
  // The slices use limited values while the labels below show the real ones: a balance of -500 is
  // drawn as a slice of 1, yet its label still reads as negative.
  const donation_screens::TransparencyPie pie = donation_screens::transparencyPie(stats);
  m_pie->setSlices({{QStringLiteral("Used"), pie.used, AppColors::color(DonationLook::usedSection)},
                    {QStringLiteral("Balance"), pie.balance, AppColors::color(DonationLook::balanceSection)}},
                   {.background = AppColors::color(AppColors::pageBackground),
                    .border = AppColors::color(AppColors::surface),
                    .labelColor = AppColors::color(AppColors::onDark),
                    // The chart keeps its height in every display mode, and so do its titles.
                    .labelFont = AppFonts::font(DonationLook::pieLabelSize, 700),
                    .size = 0.9});
  m_utilized->setText(BiText(donation_screens::rupees(stats.utilizedTotal)));
  m_balance->setText(BiText(donation_screens::rupees(stats.balance)));
  m_donors->setText(BiText(QString::number(stats.donorTotal)));
  // The first delivery with statistics replaces the spinner; later ones find the content already
  // current.
  m_views->setCurrentWidget(m_content);
}

// Rebuilds the list on each good delivery with at most the first ten donations, in the feed's
// order. mid() stops at the end of the list, so three donations simply give three rows. A failed
// delivery returns before anything is cleared, and the rows already shown stay.
void TransparencyDashboardPage::_showRecent(const DonationFeed<PublicDonation>& feed) {
  if (feed.error) return;
  // Clearing comes before the test for an empty feed, so that the message replaces old rows and
  // does not land below them; it also removes an earlier message when donations arrive.
  LayoutTools::clearLater(m_recent->parentWidget());
  if (feed.items.isEmpty()) {
    m_recent->addWidget(
        new AppText(BiText("No donations yet", "अभी कोई दान नहीं"),
                    {.color = AppColors::secondaryText, .name = QStringLiteral("recentEmpty")}));
    return;
  }
  // The receipt number stays with the administrators: it opens the donor's documents.
  for (const PublicDonation& d : feed.items.mid(0, donation_screens::kRecentDonations))
    m_recent->addWidget(compactLine(AppIcons::volunteerActivism, d.displayName(), d.purpose, d.amount,
                                    QStringLiteral("recentDonation")));
}

// Works in the same order as _showRecent, error test, clearing, then message or rows, but without
// a limit: each utilization record gets a line.
void TransparencyDashboardPage::_showExpenses(const DonationFeed<UtilizationRecord>& feed) {
  if (feed.error) return;
  LayoutTools::clearLater(m_expenses->parentWidget());
  if (feed.items.isEmpty()) {
    m_expenses->addWidget(
        new AppText(BiText("No utilization records yet"),
                    {.color = AppColors::secondaryText, .name = QStringLiteral("expenseEmpty")}));
    return;
  }
  for (const UtilizationRecord& r : feed.items)
    m_expenses->addWidget(compactLine(AppIcons::receiptLong, r.projectName, r.description, r.amount,
                                      QStringLiteral("expense")));
}

// Static, with the QPointer taken by value, so the coroutine frame owns its own copy and no hidden
// "this" is used after a suspension. The page is touched only before the co_await and may be
// closed during the read.
QCoro::Task<> TransparencyDashboardPage::_reread(QPointer<TransparencyDashboardPage> page) {
  if (!page) co_return;
  DonationFirestoreService& store = page->m_container.read(donationFirestoreServiceProvider);
  try {
    // The result is dropped on purpose: figures reach the labels through the statistics stream
    // alone, which leaves _showStats as the one place that writes them.
    co_await store.getPublicStats();
  } catch (const std::exception& e) {
    AppLogger::debug(QStringLiteral("The statistics were not read again: ") + QString::fromUtf8(e.what()),
                     kTransparencyTag);
  }
}

QCoro::Task<> TransparencyDashboardPage::_exportPdf(QPointer<TransparencyDashboardPage> page) {
  // A click before the first statistics ends here, without a report or a message.
  if (!page || !page->m_stats) co_return;
  DonationReportService& reports = page->m_container.read(donationReportServiceProvider);
  // A copy, because during the export the page may be destroyed or a new delivery may replace
  // m_stats. The report then keeps the figures that were current at the click.
  const DonationStats stats = *page->m_stats;
  try {
    co_await reports.exportMonthlyPdf(QStringLiteral("Monthly Report"), stats);
  } catch (const std::exception& e) {
    AppLogger::debug(QStringLiteral("The statistics report was not exported: ") + QString::fromUtf8(e.what()),
                     kTransparencyTag);
  }
}

// Unlike the PDF export this does not depend on m_stats, since the page keeps no utilization
// records, just the rows drawn from them. It therefore reads the records again and works even
// before statistics have arrived.
QCoro::Task<> TransparencyDashboardPage::_exportExcel(QPointer<TransparencyDashboardPage> page) {
  if (!page) co_return;
  DonationFirestoreService& store = page->m_container.read(donationFirestoreServiceProvider);
  DonationReportService& reports = page->m_container.read(donationReportServiceProvider);
  try {
    // A named local, so the stream lives in the coroutine frame while firstDelivery waits on it.
    auto stream = store.watchUtilization();
    const DonationFeed<UtilizationRecord> feed = co_await firstDelivery(stream);
    // The feed carries a failure as a value. Throwing it joins the path of a failing export and
    // keeps a report from being written out of a failed read. The exception copies the text, so
    // the temporary string may go.
    if (feed.error) throw std::runtime_error(feed.error->toStdString());
    co_await reports.exportUtilizationReport(feed.items);
  } catch (const std::exception& e) {
    AppLogger::debug(QStringLiteral("The expense report was not exported: ") + QString::fromUtf8(e.what()),
                     kTransparencyTag);
  }
}
