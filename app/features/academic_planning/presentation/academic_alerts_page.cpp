/*
 * Shows the ranked academic alerts as a column of cards, or a message when there are none. Each
 * rebuild reads the plan and the timetable from the container, computes the alerts anew and
 * replaces the whole column. The stacked layout holds that column beside the shared message view
 * and shows one of them at a time.
 */
#include "features/academic_planning/presentation/academic_alerts_page.h"

#include "core/navigation/app_page_scaffold.h"
#include "core/theme/app_tokens.h"
#include "features/academic_planning/domain/academic_alert_engine.h"
#include "features/academic_planning/domain/syllabus_notifier.h"
#include "features/ai_teaching/data/ai_teaching_analytics_service.h"
#include "features/timetable/data/timetable_notifier.h"
#include "kit/provider.h"
#include "shared/widgets/app_card.h"
#include "shared/widgets/app_icon_view.h"
#include "shared/widgets/app_text.h"
#include "shared/widgets/page_column.h"

#include <QHBoxLayout>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace {

struct SeverityLook {
  AppIcon icon;
  QRgb color;
};

// Has no default case, so a compiler can point out a severity added later without a look; such a
// value would be drawn as a note.
SeverityLook lookOf(AlertSeverity severity) {
  switch (severity) {
    case AlertSeverity::critical: return {AppIcons::error, AppColors::danger};
    case AlertSeverity::warning: return {AppIcons::warning, AppColors::warning};
    case AlertSeverity::info: break;
  }
  return {AppIcons::info, AppColors::info};
}

AppCard* alertCard(const AcademicAlert& alert) {
  const SeverityLook look = lookOf(alert.severity);
  auto* card = new AppCard({.name = QStringLiteral("alertCard")});
  // The row and its widgets start without a parent; adding the row to the card's column gives them
  // to the card, which then deletes them.
  auto* row = new QHBoxLayout;
  row->setSpacing(AppSpace::m);
  row->addWidget(new AppIconView(look.icon, {.size = 28, .color = look.color}), 0, Qt::AlignTop);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(AppSpace::xxs);
  texts->addWidget(new AppText(
      alert.title,
      {.role = AppType::bodyLarge.weighted(700), .color = look.color, .name = QStringLiteral("alertTitle")}));
  // Messages name subjects as the content folders do: plain text.
  texts->addWidget(
      new AppText(alert.message, {.role = AppType::body, .name = QStringLiteral("alertMessage")}));
  row->addLayout(texts, 1);
  card->column()->addLayout(row);
  return card;
}

}  // namespace

AcademicAlertsPage::AcademicAlertsPage(kit::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container) {
  setObjectName(QStringLiteral("AcademicAlertsPage"));
  auto* body = new QWidget;
  m_views = new QStackedLayout(body);
  // The state views must exist before the first rebuild, which may show the message box.
  m_states = addPageStates(m_views, QStringLiteral("alerts"));
  AppPageScaffold::fill(this, container, BiText("Academic Alerts", "शैक्षणिक चेतावनियाँ"), body);
  m_container.listen(syllabusProvider, this, [this] { _rebuild(); });
  m_container.listen(timetableProvider, this, [this] { _rebuild(); });
  _rebuild();
}

void AcademicAlertsPage::_rebuild() {
  const SyllabusState& plan = m_container.read(syllabusProvider).state();
  // The analytics service is made for this one pass. Quiz results therefore enter the list at a
  // rebuild, and only the plan and the timetable start one after construction.
  m_alerts =
      AcademicAlertEngine::compute(AiTeachingAnalyticsService(), AcademicAlertEngine::overdueBySubject(plan),
                                   m_container.read(timetableProvider).state());
  // Deletion waits for the event loop, so the old column is taken out of the stack first. Clearing
  // the pointer matters for the empty case, which returns without a new column: the next rebuild
  // must not remove the old one again.
  if (m_content) {
    m_views->removeWidget(m_content);
    m_content->deleteLater();
    m_content = nullptr;
  }
  if (m_alerts.isEmpty()) {
    m_states.setMessage(BiText("No alerts right now — everything looks on track.",
                               "अभी कोई चेतावनी नहीं — सब कुछ ठीक चल रहा है।"),
                        {}, AppIcons::checkCircle, AppColors::success);
    m_views->setCurrentWidget(m_states.messageBox);
    return;
  }
  auto* column = new PageColumn({.width = PageColumn::Width::wide, .name = QStringLiteral("alertsColumn")});
  for (const AcademicAlert& alert : m_alerts) column->add(alertCard(alert));
  // The stretch takes the spare height, so a few cards stay together at the top.
  column->addStretch(1);
  m_content = column;
  // A stacked layout can only show a widget it already holds, so the column is added first.
  m_views->addWidget(column);
  m_views->setCurrentWidget(column);
}
