/*
 * Shows the closing summary of a lesson. The open function reads the pack's summary content and
 * today's figures from the day log, builds the body from both and passes it to the shared pack
 * dialog. The coroutine adds only the waiting: it opens the dialog the same way and finishes when
 * that is closed.
 */
#include "features/ai_teaching/presentation/chapter_summary_dialog.h"

#include "core/theme/app_icon.h"
#include "core/theme/app_tokens.h"
#include "features/ai_teaching/data/chapter_summary_content.h"
#include "features/ai_teaching/presentation/pack_dialog.h"
#include "shared/widgets/app_icon_view.h"
#include "shared/widgets/app_text.h"
#include "shared/widgets/notice.h"
#include "shared/widgets/page_column.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

namespace {

QWidget* outcomeRow(const QString& outcome) {
  auto* row = new QWidget;
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(AppSpace::s);
  // Aligned to the top, so the tick stays beside the first line when a long outcome wraps.
  layout->addWidget(new AppIconView(AppIcons::checkCircle, {.color = AppColors::success}), 0, Qt::AlignTop);
  layout->addWidget(
      new AppText(outcome, {.role = AppType::bodyLarge, .name = QStringLiteral("summaryOutcome")}), 1);
  return row;
}

QWidget* summaryBody(const ChapterSummaryContent& content, const TeachingDayLog::Today& today) {
  auto* body = new QWidget;
  auto* layout = new QVBoxLayout(body);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(AppSpace::m);
  // A pack with neither overview nor outcomes gets no scroll area, and the body is then just the
  // score line.
  if (!content.overview.isEmpty() || !content.outcomes.isEmpty()) {
    auto* scroll = new PageColumn({.width = PageColumn::Width::full,
                                   .spacing = AppSpace::s,
                                   .padding = QMargins(0, 0, AppSpace::s, 0),
                                   .name = QStringLiteral("summaryScroll")});
    // The pack's texts are shown as they are written, never as markup.
    if (!content.overview.isEmpty()) {
      scroll->add(new AppText(content.overview, {.role = AppType::bodyLarge,
                                                 .color = AppColors::secondaryText,
                                                 .name = QStringLiteral("summaryOverview")}));
    }
    for (const QString& outcome : content.outcomes) scroll->add(outcomeRow(outcome));
    // The scroll area takes the spare height and the score is added outside it, so the score stays
    // in view however long the list of outcomes is.
    layout->addWidget(scroll, 1);
  }
  auto* score = new Notice({.tone = NoticeTone::info, .name = QStringLiteral("summaryScore")});
  score->setMessage(chapter_summary::scoreText(today));
  layout->addWidget(score);
  return body;
}

}  // namespace

namespace chapter_summary {

BiText scoreText(const TeachingDayLog::Today& today) {
  const QString stars = QString::number(today.stars);
  // Without a quiz answer today a score would read "0/0", so only the stars are shown.
  if (today.total == 0) {
    return BiText(QStringLiteral("⭐ ") + stars + QStringLiteral(" total stars"),
                  QStringLiteral("⭐ कुल ") + stars + QStringLiteral(" सितारे"));
  }
  // With 3 right of 5 and 42 stars the English line reads "Today: 3/5 quiz answers right · ⭐ 42
  // total stars".
  const QString score = QStringLiteral("%1/%2").arg(today.right).arg(today.total);
  return BiText(QStringLiteral("Today: ") + score + QStringLiteral(" quiz answers right · ⭐ ") + stars +
                    QStringLiteral(" total stars"),
                QStringLiteral("आज: क्विज़ में ") + score + QStringLiteral(" सही · ⭐ कुल ") + stars +
                    QStringLiteral(" सितारे"));
}

AppDialog* open(QWidget* context, const QString& chapterTitle, const QString& packFolder) {
  // Checked before anything is read, so a call without a context touches neither the pack nor the
  // day log.
  if (!context) return nullptr;
  const ChapterSummaryContent content = ChapterSummaryContent::read(packFolder);
  // The figures go in as a snapshot: a quiz counted while the dialog is open does not change its
  // score line.
  return pack_dialog::open(context, {.title = BiText(QStringLiteral("🎉 What we learnt today"),
                                                     QStringLiteral("🎉 आज हमने क्या सीखा")),
                                     .chapterTitle = chapterTitle,
                                     .content = summaryBody(content, TeachingDayLog::today()),
                                     .name = QStringLiteral("chapterSummary"),
                                     .maxSize = kMaxSize});
}

}  // namespace chapter_summary

// The texts are taken by value, so the coroutine holds its own copies and does not depend on the
// caller's strings.
QCoro::Task<> showChapterSummary(QWidget* context, QString chapterTitle, QString packFolder) {
  AppDialog* dialog = chapter_summary::open(context, chapterTitle, packFolder);
  // Without a dialog there is nothing to wait for, so the task ends here.
  if (!dialog) co_return;
  co_await pack_dialog::closed(dialog);
}
