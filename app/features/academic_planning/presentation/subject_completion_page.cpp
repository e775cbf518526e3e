/*
 * Shows the syllabus plan as one overall card followed by a heading per class and a card per
 * subject. The page listens to the syllabus provider and, on each change, throws away the old
 * column and builds a new one from the current state. A stacked layout switches between that
 * column and a message box, which is used when there is no plan to show. The free functions build
 * the cards from the state they are given and keep nothing themselves.
 */
#include "features/academic_planning/presentation/subject_completion_page.h"

#include "core/navigation/app_page_scaffold.h"
#include "core/theme/app_tokens.h"
#include "features/academic_planning/domain/syllabus_notifier.h"
#include "kit/format.h"
#include "kit/provider.h"
#include "shared/widgets/app_card.h"
#include "shared/widgets/app_chip.h"
#include "shared/widgets/app_text.h"
#include "shared/widgets/flow_layout.h"
#include "shared/widgets/page_column.h"
#include "shared/widgets/progress_line.h"
#include "shared/widgets/section_heading.h"

#include <QHBoxLayout>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace {

QString completionNumber(qint64 n) {
  return QString::number(n);
}

// The fraction is a share of one, not a percentage: half done is 0.5.
ProgressLine* completionBar(double fraction, int height, const QString& name) {
  auto* bar = new ProgressLine(AppColors::fieldFill, AppColors::primary, height);
  bar->setObjectName(name);
  bar->setFraction(fraction);
  return bar;
}

// Is reached only with at least one chapter in the plan, because _rebuild shows the message box
// otherwise.
AppCard* overallCard(const SyllabusState& plan) {
  auto* card = new AppCard({.name = QStringLiteral("overallProgress")});
  card->column()->setSpacing(AppSpace::s);
  card->add(new AppText(BiText("Overall Syllabus Progress", "कुल पाठ्यक्रम प्रगति"),
                        {.role = AppType::title, .name = QStringLiteral("overallTitle")}));
  auto* figures = new QHBoxLayout;
  figures->setSpacing(AppSpace::m);
  // The label is rounded to a whole percentage while the bar below gets the exact share: 0.426
  // reads as 43% but fills the bar to 0.426.
  figures->addWidget(new AppText(
      BiText(completionNumber(kit::roundToInt(plan.overallProgress() * 100)) + QStringLiteral("%")),
      {.role = AppType::display,
       .color = AppColors::primary,
       .wrap = false,
       .name = QStringLiteral("overallPercent")}));
  // Digits and slash are the same in both languages, so only the word after them is translated: 12
  // of 40 gives "12/40 chapters".
  const QString counts = completionNumber(plan.completedChapters()) + QStringLiteral("/") +
                         completionNumber(plan.totalChapters());
  figures->addWidget(
      new AppText(BiText(counts + QStringLiteral(" chapters"), counts + QStringLiteral(" चैप्टर")),
                  {.role = AppType::bodyLarge,
                   .color = AppColors::secondaryText,
                   .wrap = false,
                   .name = QStringLiteral("overallChapters")}),
      0, Qt::AlignBottom);
  figures->addStretch(1);
  card->column()->addLayout(figures);
  card->add(completionBar(plan.overallProgress(), 10, QStringLiteral("overallBar")));
  return card;
}

// The count stands before the word in both languages, as in "3 Completed", and a count of zero
// still gets a badge.
AppChip* countBadge(int count, const QString& english, const QString& hindi, ChipTone tone,
                    const QString& name) {
  const QString n = completionNumber(count) + QLatin1Char(' ');
  return new AppChip(BiText(n + english, n + hindi), {.tone = tone, .name = name});
}

// The percentage and the bar both derive from completed and total; running and pending chapters
// appear only in their badges and do not move the bar.
AppCard* subjectCard(const SubjectProgress& line) {
  auto* card = new AppCard({.name = QStringLiteral("subjectCard")});
  card->column()->setSpacing(AppSpace::s);
  auto* head = new QHBoxLayout;
  head->setSpacing(AppSpace::m);
  // Subject names come from the content folders: plain text.
  head->addWidget(new AppText(BiText(line.subject), {.role = AppType::bodyLarge.weighted(700),
                                                     .name = QStringLiteral("subjectName")}),
                  1);
  head->addWidget(
      new AppText(BiText(completionNumber(SubjectCompletionPage::percentOf(line.completed, line.total)) +
                         QStringLiteral("%")),
                  {.role = AppType::title,
                   .color = AppColors::primary,
                   .wrap = false,
                   .name = QStringLiteral("subjectPercent")}));
  card->column()->addLayout(head);
  // The cast comes before the division, as 3 / 4 in integers would be 0 instead of 0.75. A subject
  // without chapters gets an empty bar, matching the 0 that percentOf returns.
  const double fraction = line.total > 0 ? static_cast<double>(line.completed) / line.total : 0;
  card->add(completionBar(fraction, 6, QStringLiteral("subjectBar")));
  auto* badges = new QWidget;
  // The flow layout lets the badges wrap onto another line when the card is narrow.
  auto* flow = new FlowLayout(badges, AppSpace::s, AppSpace::s);
  flow->setContentsMargins(0, 0, 0, 0);
  flow->addWidget(countBadge(line.completed, QStringLiteral("Completed"), QStringLiteral("पूर्ण"),
                             ChipTone::success, QStringLiteral("completedBadge")));
  flow->addWidget(countBadge(line.running, QStringLiteral("Running"), QStringLiteral("चल रहा"),
                             ChipTone::warning, QStringLiteral("runningBadge")));
  flow->addWidget(countBadge(line.pending, QStringLiteral("Pending"), QStringLiteral("बाक़ी"),
                             ChipTone::neutral, QStringLiteral("pendingBadge")));
  card->add(badges);
  // A subject without an estimate gets no line at all rather than an empty one.
  if (line.estimatedCompletion) {
    const QString day = kit::formatDate(*line.estimatedCompletion, u"d MMM yyyy");
    card->add(new AppText(
        BiText(QStringLiteral("Estimated completion: ") + day, QStringLiteral("अनुमानित पूर्णता: ") + day),
        {.role = AppType::caption,
         .color = AppColors::secondaryText,
         .name = QStringLiteral("estimatedCompletion")}));
  }
  return card;
}

}  // namespace

// The stack and its state widgets must exist before the first _rebuild, which uses both.
SubjectCompletionPage::SubjectCompletionPage(kit::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container) {
  setObjectName(QStringLiteral("SubjectCompletionPage"));
  auto* body = new QWidget;
  m_views = new QStackedLayout(body);
  m_states = addPageStates(m_views, QStringLiteral("completion"));
  AppPageScaffold::fill(this, container, BiText("Subject Completion", "विषय पूर्णता"), body);
  m_container.listen(syllabusProvider, this, [this] { _rebuild(); });
  // Draws the state as it stands now; the listener above brings the later changes.
  _rebuild();
}

int SubjectCompletionPage::percentOf(int completed, int total) {
  if (total <= 0) return 0;
  return static_cast<int>(kit::roundToInt(static_cast<double>(completed) * 100.0 / total));
}

// Replaces the whole column instead of updating cards in place, so no card holds on to figures
// from an earlier state.
void SubjectCompletionPage::_rebuild() {
  // The old column leaves the stack at once but is deleted later, from the event loop. The pointer
  // is cleared because the early return below builds no new column, and the next call would
  // otherwise remove a deleted widget.
  if (m_content) {
    m_views->removeWidget(m_content);
    m_content->deleteLater();
    m_content = nullptr;
  }
  const SyllabusState& plan = m_container.read(syllabusProvider).state();
  // A plan that is still loading and one without chapters share the same message.
  if (!plan.loaded || plan.chapters.isEmpty()) {
    m_states.setMessage(
        BiText("No syllabus schedule generated yet — open Timetable → Syllabus tab and generate it first.",
               "अभी कोई पाठ्यक्रम अनुसूची नहीं बनी — पहले Timetable → Syllabus टैब खोलकर इसे बनाएँ।"),
        {}, AppIcons::menuBook);
    m_views->setCurrentWidget(m_states.messageBox);
    return;
  }
  auto* column =
      new PageColumn({.width = PageColumn::Width::wide, .name = QStringLiteral("completionColumn")});
  column->add(overallCard(plan));
  for (const auto& [className, subjects] : plan.byClass()) {
    // Works on a copy, so the plan's own key keeps its underscores: "Class_5" is shown as "Class
    // 5".
    QString shown = className;
    shown.replace(QLatin1Char('_'), QLatin1Char(' '));
    auto* heading = column->add(new SectionHeading(BiText(shown)));
    heading->setObjectName(QStringLiteral("classHeading"));
    for (const SubjectProgress& line : subjects) column->add(subjectCard(line));
  }
  column->addStretch(1);
  // Remembered so that the next _rebuild can take this column out again.
  m_content = column;
  m_views->addWidget(column);
  m_views->setCurrentWidget(column);
}
