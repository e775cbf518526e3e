/*
 * Draws the syllabus tab from a single data value. The constructor and `setData` both end in
 * `_rebuild`, which empties the column and creates the summary card, an optional empty-plan card
 * and one card per chapter anew. User input leaves through the action callbacks only, and the
 * panel shows its outcome once the page calls `setData` again. Widget pointers taken from the
 * accessors are therefore good only until the next `setData`.
 */
#include "features/timetable/presentation/pages/timetable_builder/syllabus_panel.h"

#include "core/theme/app_icon.h"
#include "core/theme/app_tokens.h"
#include "features/timetable/presentation/pages/timetable_builder/metric_chip.h"
#include "kit/format.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/app_card.h"
#include "shared/widgets/app_icon_view.h"
#include "shared/widgets/app_text.h"
#include "shared/widgets/layout_tools.h"
#include "shared/widgets/progress_line.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

QHBoxLayout* syllabusRow(int spacing = AppSpace::m) {
  auto* row = new QHBoxLayout;
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(spacing);
  return row;
}

}  // namespace

SyllabusPanel::SyllabusPanel(SyllabusPanelActions actions, QWidget* parent)
    : PageColumn({.width = PageColumn::Width::extraWide,
                  .spacing = AppSpace::m,
                  .name = QStringLiteral("syllabusPanel")},
                 parent),
      m_actions(std::move(actions)) {
  // Building once with default data gives the percent text, progress line and buttons their
  // widgets, so `percentText` works before the first `setData`.
  _rebuild();
}

void SyllabusPanel::setData(SyllabusPanelData data) {
  m_data = std::move(data);
  _rebuild();
}

QString SyllabusPanel::percentText() const {
  return m_percent->text();
}

void SyllabusPanel::_rebuild() {
  LayoutTools::clearLater(column());
  // These still point at the previous build's widgets. `m_empty` needs the reset most, as it is
  // set again only when the plan has no chapters.
  m_metrics.clear();
  m_boxes.clear();
  m_empty = nullptr;
  const SyllabusState& plan = m_data.state;

  auto* summary = new AppCard({.name = QStringLiteral("syllabusSummary")});
  auto* heading = syllabusRow(AppSpace::s);
  heading->addWidget(new AppIconView(AppIcons::insights, {.size = 24, .color = AppColors::primary}));
  heading->addWidget(new AppText(BiText("Annual Syllabus Engine"), {.role = AppType::title}), 1);
  // `overallProgress` is used as a fraction: 0.25 reads "25%" here and goes unscaled to the
  // progress line below.
  m_percent =
      new AppText(BiText(QString::number(kit::roundToInt(plan.overallProgress() * 100)) + QLatin1Char('%')),
                  {.role = AppType::title,
                   .color = AppColors::primary,
                   .wrap = false,
                   .name = QStringLiteral("syllabusPercent")});
  heading->addWidget(m_percent);
  summary->column()->addLayout(heading);
  m_progress = new ProgressLine(AppColors::outlineVariant, AppColors::primary, AppSpace::s);
  m_progress->setFraction(plan.overallProgress());
  summary->add(m_progress);

  auto* metrics = syllabusRow(AppSpace::s);
  // Keep this order: `metrics()` hands the tiles out by position, as its comment in the header
  // lists them.
  const std::pair<const char*, int> figures[] = {{"Scanned chapters", m_data.scannedChapters},
                                                 {"Scheduled", plan.totalChapters()},
                                                 {"Completed", plan.completedChapters()},
                                                 {"Periods needed", plan.daysRemaining()}};
  for (const auto& [label, value] : figures) {
    auto* chip = new MetricChip(BiText(label), BiText(QString::number(value)));
    metrics->addWidget(chip, 1);
    m_metrics << chip;
  }
  summary->column()->addLayout(metrics);
  if (m_data.scannedPath) {
    summary->add(new AppText(BiText(*m_data.scannedPath), {.role = AppType::caption,
                                                           .color = AppColors::secondaryText,
                                                           .name = QStringLiteral("syllabusScannedPath")}));
  }
  if (m_data.errorMessage) {
    summary->add(new AppText(
        BiText(*m_data.errorMessage),
        {.role = AppType::body, .color = AppColors::danger, .name = QStringLiteral("syllabusError")}));
  }
  auto* buttons = syllabusRow();
  // While a scan runs the button gets an empty action, so a click cannot start a second one.
  // Scanning does not depend on `editable`, unlike generating.
  m_scan = new AppButton(BiText("Scan Content"), m_data.scanning ? std::function<void()>() : m_actions.scan,
                         {.icon = AppIcons::folderOpen, .variant = AppButtonVariant::outlined});
  m_scan->setObjectName(QStringLiteral("syllabusScan"));
  // A plan needs both the right to change it and at least one scanned chapter; otherwise the
  // button gets no action.
  const bool canGenerate = m_data.editable && m_data.scannedChapters != 0;
  m_generate =
      new AppButton(BiText("Generate Plan"), canGenerate ? m_actions.generate : std::function<void()>(),
                    {.icon = AppIcons::sparkle});
  m_generate->setObjectName(QStringLiteral("syllabusGenerate"));
  buttons->addWidget(m_scan);
  buttons->addWidget(m_generate);
  buttons->addStretch();
  summary->column()->addLayout(buttons);
  add(summary);

  if (plan.chapters.isEmpty()) {
    auto* card = new AppCard({.name = QStringLiteral("syllabusEmptyCard")});
    m_empty = card->add(new AppText(
        BiText("Scan TESSARO_CONTENT, then generate the annual plan. Chapters are "
               "distributed across working days before annual exams."),
        {.role = AppType::body, .color = AppColors::secondaryText, .name = QStringLiteral("syllabusEmpty")}));
    add(card);
  }
  // Cards and `m_boxes` follow the plan's order, so box i belongs to chapter i.
  for (const ChapterSchedule& entry : plan.chapters) {
    auto* card = new AppCard({.padding = QMargins(AppSpace::m, AppSpace::s, AppSpace::m, AppSpace::s)});
    auto* row = syllabusRow();
    auto* box = new QCheckBox;
    box->setObjectName(QStringLiteral("syllabusChapterBox"));
    // The state is set before `toggled` is connected. The other way round, each completed chapter
    // would call `markComplete` on every rebuild.
    box->setChecked(entry.isCompleted);
    // A taught chapter stays taught here: its box is read-only.
    box->setEnabled(m_data.editable && !entry.isCompleted);
    // The path is captured by copy because `entry` lives in `m_data`, which the next `setData`
    // replaces while this box may still exist. Only ticking is reported; clearing a box again
    // before new data arrives calls nothing.
    connect(box, &QCheckBox::toggled, this, [this, path = entry.chapterPath](bool on) {
      if (on && m_actions.markComplete) m_actions.markComplete(path);
    });
    row->addWidget(box, 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    texts->addWidget(new AppText(BiText(entry.chapterName),
                                 {.role = AppType::bodyLarge, .name = QStringLiteral("syllabusChapter")}));
    texts->addWidget(
        new AppText(BiText(entry.className + QStringLiteral(" • ") + entry.subject + QStringLiteral(" • ") +
                           kit::formatDate(entry.scheduledDate, u"dd MMM yyyy")),
                    {.role = AppType::caption, .color = AppColors::secondaryText}));
    row->addLayout(texts, 1);
    // The icon follows the data, not the box: after a tick it stays an open circle until `setData`
    // brings the chapter as completed.
    row->addWidget(
        entry.isCompleted
            ? new AppIconView(AppIcons::checkCircle, {.size = 24, .color = AppColors::success})
            : new AppIconView(AppIcons::radioButtonUnchecked, {.size = 24, .color = AppColors::disabledText}),
        0, Qt::AlignVCenter);
    card->column()->addLayout(row);
    add(card);
    m_boxes << box;
  }
  // The stretch takes up the spare height, so a short plan keeps its cards together at the top.
  addStretch();
}
