#include "features/ai_teaching/presentation/exam_revision_dialog.h"

#include "core/theme/app_tokens.h"
#include "features/ai_teaching/data/exam_revision_content.h"
#include "features/ai_teaching/presentation/pack_dialog.h"
#include "shared/widgets/app_card.h"
#include "shared/widgets/app_text.h"
#include "shared/widgets/page_column.h"
#include "shared/widgets/page_message.h"
#include "shared/widgets/section_heading.h"

namespace {

// The pack's texts are shown as they are written, never as markup.
QWidget* pointCard(const RevisionPoint& point) {
  auto* card = new AppCard({.elevation = AppCard::Elevation::flat,
                            .padding = QMargins(AppSpace::m, AppSpace::m, AppSpace::m, AppSpace::m),
                            .name = QStringLiteral("revisionPoint")});
  card->column()->setSpacing(AppSpace::xs);
  card->add(new AppText(point.conceptName, {.role = AppType::caption.weighted(700),
                                            .color = AppColors::primary,
                                            .name = QStringLiteral("revisionConcept")}));
  card->add(new AppText(point.point, {.role = AppType::bodyLarge, .name = QStringLiteral("revisionText")}));
  return card;
}

QWidget* priorityCard(const QString& item) {
  auto* card = new AppCard({.elevation = AppCard::Elevation::flat,
                            .fill = AppColors::warningFill,
                            .borderColor = AppColors::warning,
                            .padding = QMargins(AppSpace::m, AppSpace::m, AppSpace::m, AppSpace::m),
                            .name = QStringLiteral("revisionPriority")});
  card->add(new AppText(
      item, {.role = AppType::bodyLarge.weighted(600), .name = QStringLiteral("revisionPriorityText")}));
  return card;
}

QWidget* revisionBody(const ExamRevisionContent& content) {
  if (content.isEmpty()) {
    auto* message = new PageMessage(BiText(QStringLiteral("Revision content not generated yet."),
                                           QStringLiteral("इस अध्याय की रिवीज़न सामग्री अभी नहीं बनी है।")));
    message->setObjectName(QStringLiteral("revisionEmpty"));
    return message;
  }
  auto* list = new PageColumn({.width = PageColumn::Width::full,
                               .spacing = AppSpace::s,
                               .padding = QMargins(0, 0, AppSpace::s, 0),
                               .name = QStringLiteral("revisionList")});
  for (const RevisionPoint& point : content.points) list->add(pointCard(point));
  if (!content.veryImportant.isEmpty()) {
    auto* heading = list->add(new SectionHeading(BiText(QStringLiteral("⭐ Very important for the board exam"),
                                                        QStringLiteral("⭐ बोर्ड परीक्षा के लिए बहुत ज़रूरी"))));
    heading->setObjectName(QStringLiteral("revisionPriorityHeading"));
    for (const QString& item : content.veryImportant) list->add(priorityCard(item));
  }
  return list;
}

}  // namespace

namespace exam_revision {

AppDialog* open(QWidget* context, const QString& chapterTitle, const QString& packFolder) {
  if (!context) return nullptr;
  const ExamRevisionContent content = ExamRevisionContent::read(packFolder);
  return pack_dialog::open(context, {.title = BiText(QStringLiteral("📝 Board Exam Revision"),
                                                     QStringLiteral("📝 बोर्ड परीक्षा रिवीज़न")),
                                     .chapterTitle = chapterTitle,
                                     .content = revisionBody(content),
                                     .name = QStringLiteral("examRevision"),
                                     .maxSize = kMaxSize});
}

}  // namespace exam_revision

QCoro::Task<> showExamRevision(QWidget* context, QString chapterTitle, QString packFolder) {
  AppDialog* dialog = exam_revision::open(context, chapterTitle, packFolder);
  if (!dialog) co_return;
  co_await pack_dialog::closed(dialog);
}
