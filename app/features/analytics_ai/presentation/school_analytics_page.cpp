/*
 * Loads the effective school's summary in a coroutine and shows it as one scrolling list. load()
 * raises m_loading and starts _load(), which waits for the summary, stores it in m_summary, has
 * _fill() build the widgets and lets _render() choose what is visible. _render() builds nothing:
 * it only switches between the loading view, the message and the list. _fill() replaces the whole
 * content at once and refills m_subjectRows and m_insightCards along with the widgets, so these
 * lists match the content last built.
 */
#include "features/analytics_ai/presentation/school_analytics_page.h"

#include "core/attendance/attendance_keys.h"
#include "core/navigation/app_bar_actions.h"
#include "core/navigation/app_page_scaffold.h"
#include "core/school_context/selected_school/selected_school_provider.h"
#include "core/theme/app_icon.h"
#include "features/analytics_ai/data/analytics_ai_service.h"
#include "kit/async.h"
#include "kit/format.h"
#include "kit/provider.h"
#include "shared/widgets/app_card.h"
#include "shared/widgets/app_icon_view.h"
#include "shared/widgets/app_text.h"
#include "shared/widgets/brand_stat_tile.h"
#include "shared/widgets/overscroll_refresh.h"
#include "shared/widgets/page_column.h"
#include "shared/widgets/page_message.h"
#include "shared/widgets/page_states.h"
#include "shared/widgets/progress_line.h"
#include "shared/widgets/section_heading.h"
#include "shared/widgets/stat_tile_row.h"

#include <QHBoxLayout>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

const QString kAnalyticsPageTag = QStringLiteral("SchoolAnalyticsPage");

// Takes a value already on the 0 to 100 scale: 66.6 gives "67%". A share of 0 to 1 has to be
// multiplied first.
QString roundedPercent(double percent) {
  return kit::fixed(percent, 0) + QStringLiteral("%");
}

// The section has no margins of its own, so the distance between sections comes from the column in
// _fill() alone.
QWidget* analyticsSection(const char* heading, QWidget* content) {
  auto* section = new QWidget;
  auto* layout = new QVBoxLayout(section);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(AppSpace::s);
  layout->addWidget(new SectionHeading(BiText(heading)));
  layout->addWidget(content);
  return section;
}

QVBoxLayout* stackOf(QWidget* box, int spacing) {
  auto* layout = new QVBoxLayout(box);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(spacing);
  return layout;
}

}  // namespace

// The stack, its views and the list must exist before load() runs at the end, because load() calls
// _render() at once and that reads them.
SchoolAnalyticsPage::SchoolAnalyticsPage(kit::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container) {
  setObjectName(QStringLiteral("SchoolAnalyticsPage"));
  auto* body = new QWidget;
  m_stack = new QStackedLayout(body);
  const PageStates states = addPageStates(
      m_stack, QStringLiteral("analytics"),
      {.loadingText = BiText(QStringLiteral("Loading analytics…"), QStringLiteral("विश्लेषण लोड हो रहा…"))});
  m_loadingView = states.loading;
  m_messageView = states.messageBox;
  // Set once here, since having no summary is the one case in which _render() shows this view.
  states.setMessage(BiText("No data available", "कोई डेटा उपलब्ध नहीं"));
  m_list = new PageColumn({.width = PageColumn::Width::extraWide, .name = QStringLiteral("analyticsList")});
  m_stack->addWidget(m_list);
  new OverscrollRefresh(m_list, [this] { load(); });
  m_refreshButton = AppBarActions::icon(
      AppIcons::refresh, [this] { load(); }, BiText("Refresh", "रीफ़्रेश"));
  m_refreshButton->setObjectName(QStringLiteral("analyticsRefresh"));
  AppPageScaffold::fill(this, m_container, BiText("Analytics AI", "एनालिटिक्स"), body,
                        {.actions = {m_refreshButton}});
  load();
}

// Asks the stack which view is in front, whereas isLoading() reads the flag.
bool SchoolAnalyticsPage::showsProgress() const {
  return m_stack->currentWidget() == m_loadingView;
}

bool SchoolAnalyticsPage::showsNoData() const {
  return m_stack->currentWidget() == m_messageView;
}

// The loading view also covers a summary that is already shown; the old list stays built behind it
// and comes back if this load fails.
void SchoolAnalyticsPage::load() {
  m_loading = true;
  _render();
  // The coroutine gets a QPointer instead of a plain pointer, because the page may be deleted
  // during the wait and the QPointer then turns null.
  kit::detached(_load(QPointer<SchoolAnalyticsPage>(this), &m_container), kAnalyticsPageTag);
}

// Static, so each use of the page has to go through the QPointer. The container is read here only
// before the co_await.
QCoro::Task<> SchoolAnalyticsPage::_load(QPointer<SchoolAnalyticsPage> page,
                                         kit::ProviderContainer* container) {
  std::optional<SchoolAnalyticsSummary> summary;
  // The provider reads stand inside the try as well, so an exception from them counts as a failed
  // load, just like a timeout.
  try {
    const QString school = AttendanceKeys::schoolOrDefault(container->read(effectiveSchoolIdProvider));
    QCoro::Task<SchoolAnalyticsSummary> building =
        container->read(analyticsAiServiceProvider).buildSummary(school);
    // Past the limit the summary is no longer waited for; the work itself is not cancelled.
    summary = co_await kit::withTimeout(std::move(building), kLoadLimit);
  } catch (...) {
    // A failed summary is no error to show: the page keeps what it had.
  }
  // The page can be gone by now. Nothing of it has been touched up to here, and everything below
  // needs it.
  if (!page) co_return;
  if (summary) {
    // The local value is moved from after this line, so _fill() has to be given the page's own
    // copy.
    page->m_summary = std::move(summary);
    page->_fill(*page->m_summary);
  }
  // Cleared before _render(), which would otherwise choose the loading view again.
  page->m_loading = false;
  // Goes up after a failed load too, so it tells that a load ended, not that it brought data.
  ++page->m_completedLoads;
  page->_render();
}

// Loading is tested first and wins over an existing summary. The message appears only while no
// load has succeeded yet, because m_summary is never emptied again.
void SchoolAnalyticsPage::_render() {
  if (m_loading) {
    m_stack->setCurrentWidget(m_loadingView);
  } else if (!m_summary) {
    m_stack->setCurrentWidget(m_messageView);
  } else {
    m_stack->setCurrentWidget(m_list);
  }
}

void SchoolAnalyticsPage::_fill(const SchoolAnalyticsSummary& summary) {
  // deleteLater() takes effect only once control is back in the event loop, so the old content is
  // hidden first; otherwise old and new could be visible together.
  if (m_content) {
    m_content->hide();
    m_content->deleteLater();
  }
  // _insights() and _subjects() append to these lists, so without clearing them a second load
  // would list its rows after the old ones.
  m_subjectRows.clear();
  m_insightCards.clear();
  m_content = new QWidget;
  QVBoxLayout* column = stackOf(m_content, AppSpace::l);
  column->addWidget(_figures(summary));
  column->addWidget(_insights(summary));
  column->addWidget(_subjects(summary));
  column->addWidget(_weakAreas(summary));
  // Index 0 keeps the new content above the stretch and above old content still waiting to be
  // deleted.
  m_list->columnLayout()->insertWidget(0, m_content);
  // A count of 1 means that the new content stands alone and no stretch is there yet; later fills
  // find the stretch and add no second one.
  if (m_list->columnLayout()->count() == 1) m_list->addStretch();
}

// Each tile is named by the prefix and its label, as in "analyticsFigure:Avg Score". figure()
// builds the same name, so a label changed here must also change where figure() is called.
QWidget* SchoolAnalyticsPage::_figures(const SchoolAnalyticsSummary& summary) const {
  const QString name = QStringLiteral("analyticsFigure:");
  // The attendance figure is cut, not rounded: 0.999 shows 99.
  const QString attendance =
      QString::number(static_cast<qint64>(std::trunc(summary.attendanceRate * 100))) + QStringLiteral("%");
  return statTileRow({
      {name + "Students", AppIcons::groups, QString::number(summary.totalStudents), "Students",
       AppColors::primary},
      {name + "Attendance", AppIcons::factCheck, attendance, "Attendance", AppColors::success},
      {name + "Avg Score", AppIcons::grading, roundedPercent(summary.averageExamScore), "Avg Score",
       AppColors::warning},
      {name + "Subjects", AppIcons::menuBook, QString::number(summary.subjects.size()), "Subjects",
       AppColors::review},
  });
}

QWidget* SchoolAnalyticsPage::_insights(const SchoolAnalyticsSummary& summary) {
  auto* box = new QWidget;
  QVBoxLayout* layout = stackOf(box, AppSpace::s);
  for (const AnalyticsInsight& insight : summary.insights) {
    // The limit itself is not serious: 0.6 still gets the success colour, 0.61 the danger colour.
    const QRgb ink = insight.severity > 0.6 ? AppColors::danger : AppColors::success;
    // Any category other than "attendance", including one the model made up, gets the school icon.
    const AppIcon icon = insight.category == u"attendance" ? AppIcons::people : AppIcons::school;
    const QString title = insight.title + QStringLiteral(" / ") + insight.titleHi;
    auto* card = new AppCard({.padding = {AppSpace::m, AppSpace::m, AppSpace::m, AppSpace::m},
                              .name = QStringLiteral("analyticsInsight")});
    auto* row = new QWidget;
    auto* rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    rowLayout->setSpacing(AppSpace::m);
    rowLayout->addWidget(new AppIconView(icon, {.size = 22, .color = ink, .badge = 40}), 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(AppSpace::xxs);
    // The model's texts are shown as they came, as plain text.
    texts->addWidget(new AppText(BiText(title), {.role = AppType::bodyLarge.weighted(600)}));
    texts->addWidget(new AppText(BiText(insight.detail), {.color = AppColors::secondaryText}));
    rowLayout->addLayout(texts, 1);
    card->add(row);
    layout->addWidget(card);
    m_insightCards.append({title, insight.detail, ink});
  }
  return analyticsSection("AI Insights", box);
}

QWidget* SchoolAnalyticsPage::_subjects(const SchoolAnalyticsSummary& summary) {
  auto* card = new AppCard({.padding = {AppSpace::l, AppSpace::s, AppSpace::l, AppSpace::s}});
  for (const SubjectPerformance& s : summary.subjects) {
    // The colour follows the unrounded value: 59.9 is drawn as a warning although its figure reads
    // "60%".
    const QRgb ink = s.averagePercent >= 60 ? AppColors::success : AppColors::warning;
    // Keeps the bar inside its track: 72.5 gives 0.725, and 104 gives 1.0 while the figure beside
    // it still reads "104%".
    const qreal fraction = std::clamp(s.averagePercent / 100, 0.0, 1.0);
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, AppSpace::xs, 0, AppSpace::xs);
    layout->setSpacing(AppSpace::m);
    auto* name = new AppText(BiText(s.subject), {.wrap = false});
    // Each row has its own layout, so the shared minimum width and the 2 to 5 stretch are what
    // line the bars up from row to row.
    name->setMinimumWidth(120);
    layout->addWidget(name, 2);
    auto* bar = new ProgressLine(AppColors::outlineVariant, ink, 8);
    bar->setFraction(fraction);
    layout->addWidget(bar, 5, Qt::AlignVCenter);
    const QString figure = roundedPercent(s.averagePercent);
    layout->addWidget(new AppText(
        BiText(figure), {.role = AppType::label, .align = Qt::AlignRight | Qt::AlignVCenter, .wrap = false}));
    card->add(row);
    m_subjectRows.append({s.subject, fraction, ink, figure});
  }
  // Without rows the card would be an empty box; only the heading stays.
  if (summary.subjects.isEmpty()) card->hide();
  return analyticsSection("Subject Performance", card);
}

QWidget* SchoolAnalyticsPage::_weakAreas(const SchoolAnalyticsSummary& summary) const {
  auto* box = new QWidget;
  QVBoxLayout* layout = stackOf(box, AppSpace::s);
  // This line carries the same object name as the card titles below, so weakAreaTexts() finds it
  // when there are no cards.
  if (summary.weakAreas.isEmpty()) {
    layout->addWidget(
        new AppText(BiText("No weak areas detected."),
                    {.color = AppColors::secondaryText, .name = QStringLiteral("weakAreaText")}));
  }
  for (const WeakStudentReport& weak : summary.weakAreas) {
    auto* card = new AppCard({.fill = AppColors::warningFill,
                              .borderColor = AppColors::warningFill,
                              .padding = {AppSpace::m, AppSpace::m, AppSpace::m, AppSpace::m}});
    card->column()->setSpacing(AppSpace::xxs);
    card->add(
        new AppText(BiText(weak.subject + QStringLiteral(" — ") + roundedPercent(weak.percent)),
                    {.role = AppType::bodyLarge.weighted(600), .name = QStringLiteral("weakAreaText")}));
    // Left without a name, so that weakAreaTexts() returns the titles and not the notes.
    card->add(new AppText(BiText(weak.note), {.color = AppColors::secondaryText}));
    layout->addWidget(card);
  }
  return analyticsSection("Weak Areas", box);
}

// Gives an empty string before the first successful load and for a label that names no tile.
QString SchoolAnalyticsPage::figure(const QString& label) const {
  const auto* tile =
      m_content ? m_content->findChild<BrandStatTile*>(QStringLiteral("analyticsFigure:") + label) : nullptr;
  return tile ? tile->value() : QString();
}

// Searches the current content only, so texts of replaced content that still waits for deletion
// are not returned.
QStringList SchoolAnalyticsPage::weakAreaTexts() const {
  QStringList texts;
  if (!m_content) return texts;
  for (const AppText* t : m_content->findChildren<AppText*>(QStringLiteral("weakAreaText")))
    texts << t->text();
  return texts;
}
