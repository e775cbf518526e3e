/*
 * Shows a school's figures on a page that switches between a loading view, an error message and
 * the list of tiles, charts and chips. A load marks the page as loading and starts a detached
 * coroutine; when that ends, it stores the outcome, rebuilds the content if there are metrics and
 * lets the render step choose the view. Loads are numbered and only the latest may change the
 * page, so the constructor, the refresh button and the overscroll share one entry point. The
 * accessors at the end read the widgets, not the stored metrics.
 */
#include "features/erp_dashboard/presentation/pages/erp_dashboard_page.h"

#include "core/auth/session/auth_session_notifier.h"
#include "core/navigation/app_bar_actions.h"
#include "core/navigation/app_page_scaffold.h"
#include "core/routing/presentation/app_screens.h"
#include "core/school_context/selected_school/selected_school_provider.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_icon.h"
#include "kit/async.h"
#include "kit/format.h"
#include "kit/provider.h"
#include "kit/router.h"
#include "shared/widgets/app_card.h"
#include "shared/widgets/brand_stat_tile.h"
#include "shared/widgets/choice_chip.h"
#include "shared/widgets/flow_layout.h"
#include "shared/widgets/overscroll_refresh.h"
#include "shared/widgets/page_column.h"
#include "shared/widgets/page_message.h"
#include "shared/widgets/page_states.h"
#include "shared/widgets/section_heading.h"
#include "shared/widgets/series_chart.h"
#include "shared/widgets/stat_tile_row.h"

#include <QStackedLayout>
#include <QVBoxLayout>

#include <cmath>
#include <exception>

namespace {

const QString kErpPageTag = QStringLiteral("ErpDashboardPage");
// Prefix of the tiles' object names; figure() looks a tile up by this prefix and its label, so
// both places must build the name alike.
const QString kErpFigure = QStringLiteral("erpFigure:");
constexpr int kErpChartHeight = 200;

struct ErpChip {
  const char* label;
  AppIcon icon;
  ScreenTarget route;
};

// The percentage cut to a whole number ("90%"), or "—" when there is nothing to show.
QString erpPercent(const std::optional<double>& percent) {
  if (!percent) return QStringLiteral("—");
  // The small addition makes up for binary fractions: 29 of 100 comes out as 28.999999999999996
  // and would be cut to 28 without it. A real 99.6 still shows as 99%.
  return QString::number(static_cast<qint64>(std::trunc(*percent + 1e-9))) + QStringLiteral("%");
}

QWidget* erpChartCard(const char* heading, SeriesChart* chart) {
  auto* section = new QWidget;
  auto* layout = new QVBoxLayout(section);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(AppSpace::s);
  layout->addWidget(new SectionHeading(BiText(heading)));
  auto* card = new AppCard({.padding = {AppSpace::m, AppSpace::m, AppSpace::m, AppSpace::m}});
  // Both trend cards are built here, so their charts share one height.
  chart->setFixedHeight(kErpChartHeight);
  card->add(chart);
  layout->addWidget(card);
  return section;
}

}  // namespace

ErpDashboardPage::ErpDashboardPage(kit::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container) {
  setObjectName(QStringLiteral("ErpDashboardPage"));
  auto* body = new QWidget;
  m_stack = new QStackedLayout(body);
  // The states share the stack with the list, so one view shows at a time.
  m_states = addPageStates(m_stack, QStringLiteral("erp"));
  m_list = new PageColumn({.width = PageColumn::Width::extraWide, .name = QStringLiteral("erpList")});
  m_stack->addWidget(m_list);
  new OverscrollRefresh(m_list, [this] { load(); });
  m_refreshButton = AppBarActions::icon(
      AppIcons::refresh, [this] { load(); }, BiText("Refresh", "रीफ़्रेश"));
  m_refreshButton->setObjectName(QStringLiteral("erpRefresh"));
  AppPageScaffold::fill(this, m_container, BiText("ERP Dashboard", "ERP डैशबोर्ड"), body,
                        {.showBackButton = false, .actions = {m_refreshButton}});
  // Comes last because it renders at once and needs the stack, the states and the list in place.
  load();
}

// Asks the stack, so the answer is what is on display and not merely what the flags say.
bool ErpDashboardPage::showsProgress() const {
  return m_stack->currentWidget() == m_states.loading;
}

// The message box keeps its text after it is hidden, hence the test that it is the current view.
QString ErpDashboardPage::message() const {
  return m_stack->currentWidget() == m_states.messageBox ? m_states.message->text() : QString();
}

void ErpDashboardPage::load() {
  m_loading = true;
  _render();
  // The coroutine gets its own number: after two quick refreshes the first finds a newer number on
  // the page and drops its result.
  kit::detached(_load(QPointer<ErpDashboardPage>(this), &m_container, ++m_run), kErpPageTag);
}

// The page can be deleted during the wait, so it is held through a guarded pointer and left
// untouched until that is checked. The container is a plain pointer and must outlive the load.
QCoro::Task<> ErpDashboardPage::_load(QPointer<ErpDashboardPage> page, kit::ProviderContainer* container,
                                      quint64 run) {
  std::optional<ErpDashboardMetrics> metrics;
  std::optional<QString> error;
  try {
    const AppUser user = container->read(currentUserProvider);
    const QString school =
        officeSchoolId(*container, user);
    // Thrown inside the try block, so it reaches the page as an error message just as a failed
    // read does.
    if (school.isEmpty()) throw std::runtime_error("No school selected");
    metrics = co_await container->read(erpDashboardServiceProvider).loadMetrics(school);
  } catch (...) {
    error = kit::describeException(std::current_exception());
  }
  // A later load has started: its outcome is the one to show.
  if (!page || page->m_run != run) co_return;
  page->m_loading = false;
  // Also assigned when empty, so a successful load clears an earlier error.
  page->m_error = error;
  // A failed load leaves the earlier metrics and widgets in place, hidden behind the message.
  if (metrics) {
    page->m_metrics = std::move(metrics);
    page->_fill(*page->m_metrics);
  }
  page->_render();
}

void ErpDashboardPage::_render() {
  // Loading is tested first, because the error of an earlier load is still stored while a new one
  // runs.
  if (m_loading) {
    m_stack->setCurrentWidget(m_states.loading);
  } else if (m_error) {
    m_states.message->setText(BiText(QStringLiteral("Error: ") + *m_error));
    m_stack->setCurrentWidget(m_states.messageBox);
  } else {
    m_stack->setCurrentWidget(m_list);
  }
}

void ErpDashboardPage::_fill(const ErpDashboardMetrics& metrics) {
  if (m_content) {
    // Deletion waits for the event loop, so the old content is hidden at once to keep it from
    // showing beside the new.
    m_content->hide();
    m_content->deleteLater();
  }
  m_content = new QWidget;
  auto* column = new QVBoxLayout(m_content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(AppSpace::l);
  // The labels are the office's own terms, English in both languages.
  column->addWidget(statTileRow({
      {kErpFigure + "Students", AppIcons::groups, QString::number(metrics.students), BiText("Students"),
       AppColors::primary},
      {kErpFigure + "Teachers", AppIcons::person, QString::number(metrics.teachers), BiText("Teachers"),
       AppAccents::indigo},
      {kErpFigure + "Attendance", AppIcons::factCheck,
       erpPercent(metrics.attendanceRate ? std::optional<double>(*metrics.attendanceRate * 100) : std::nullopt),
       BiText("Attendance"), AppColors::success},
      {kErpFigure + "Fees Collected", AppIcons::payments, rupeeText(metrics.feesCollectedPaise),
       BiText("Fees Collected"), AppAccents::teal},
      {kErpFigure + "Pending Fees", AppIcons::receiptLong, rupeeText(metrics.pendingFeesPaise),
       BiText("Pending Fees"), AppColors::warning},
      {kErpFigure + "Expenses", AppIcons::wallet, rupeeText(metrics.expensesPaise), BiText("Expenses"),
       AppColors::danger},
      {kErpFigure + "Exam Avg", AppIcons::grading, erpPercent(metrics.examAverage), BiText("Exam Avg"),
       AppColors::review},
  }));

  const QColor axis = AppColors::color(AppColors::secondaryText);
  const QFont axisFont = AppFonts::font(this, AppType::caption);
  const QColor background = AppColors::color(AppColors::surface);
  m_feeChart = new LineChart;
  m_feeChart->setObjectName(QStringLiteral("erpFeeTrend"));
  m_feeChart->setValues(thousands(metrics.feeTrendPaise),
                        {.background = background, .color = AppColors::color(AppColors::success),
                         .axisColor = axis, .axisFont = axisFont});
  column->addWidget(erpChartCard("Fee Collection Trend", m_feeChart));
  m_expenseChart = new BarChart;
  m_expenseChart->setObjectName(QStringLiteral("erpExpenseTrend"));
  m_expenseChart->setValues(thousands(metrics.expenseTrendPaise),
                            {.background = background, .color = AppColors::color(AppAccents::deepOrange),
                             .axisColor = axis, .axisFont = axisFont});
  column->addWidget(erpChartCard("Expense Trend", m_expenseChart));
  column->addWidget(_chips());
  m_list->columnLayout()->insertWidget(0, m_content);
  // The count is 1 only when the column held nothing before. On a refill the stretch, and the old
  // content awaiting deletion, are still there, so no second stretch is added.
  if (m_list->columnLayout()->count() == 1) m_list->addStretch();
}

QWidget* ErpDashboardPage::_chips() {
  static const QList<ErpChip> chips = {
      {"Fees", AppIcons::payments, "/fees"_screen},
      {"Accounts", AppIcons::accountBalance, "/accounts"_screen},
      {"Staff", AppIcons::badge, "/staff"_screen},
      {"Payroll", AppIcons::wallet, "/payroll"_screen},
      {"Transport", AppIcons::bus, "/transport"_screen},
      {"Inventory", AppIcons::inventory, "/inventory"_screen},
      {"Hostel", AppIcons::bed, "/hostel"_screen},
  };
  auto* box = new QWidget;
  auto* flow = new FlowLayout(box, AppSpace::s, AppSpace::s);
  flow->setContentsMargins(0, 0, 0, 0);
  for (const ErpChip& chip : chips) {
    // Entries that are not to be shown are left out, so there can be fewer chips than list
    // entries. This is decided anew whenever the content is rebuilt.
    if (!ScreenEntries::shows(chip.route)) continue;
    auto* button = new ChoiceChip(BiText(chip.label),
                                  {.icon = chip.icon, .name = QStringLiteral("erpChip:") + chip.label});
    const QString route = chip.route.location();
    connect(button, &QAbstractButton::clicked, this, [this, route] {
      // The router is looked up at the tap, and without one the tap does nothing.
      if (kit::AppRouter* router = kit::AppRouter::of(this)) router->push(route);
    });
    flow->addWidget(button);
  }
  return box;
}

QString ErpDashboardPage::rupeeText(qint64 paise) {
  // Integer division cuts toward zero: the fraction is dropped, not rounded.
  return QStringLiteral("₹") + QString::number(paise / 100);
}

QList<double> ErpDashboardPage::thousands(const QList<qint64>& paise) {
  QList<double> points;
  // 100 paise to the rupee times 1000: 250000 paise is 2500 rupees and is plotted as 2.5.
  for (qint64 p : paise) points << static_cast<double>(p) / 100000.0;
  return points;
}

QString ErpDashboardPage::figure(const QString& label) const {
  // Searches only the current content, so a tile of the previous one, still awaiting deletion, is
  // not found. An unknown label gives an empty string.
  const auto* tile = m_content ? m_content->findChild<BrandStatTile*>(kErpFigure + label) : nullptr;
  return tile ? tile->value() : QString();
}

// Empty until a first load has succeeded, as the charts are created only when content is filled
// in.
QList<double> ErpDashboardPage::feeTrendPoints() const {
  return m_feeChart ? m_feeChart->values() : QList<double>{};
}

QList<double> ErpDashboardPage::expenseTrendPoints() const {
  return m_expenseChart ? m_expenseChart->values() : QList<double>{};
}

// Lists the chips actually built, so those left out by the screen check are missing here too.
QStringList ErpDashboardPage::chipLabels() const {
  QStringList labels;
  if (!m_content) return labels;
  for (const ChoiceChip* chip : m_content->findChildren<ChoiceChip*>()) labels << chip->label();
  return labels;
}
