/*
 * Puts one chapter on a tappable card and works out its line of pages and reading time. The
 * constructor takes the line from pagesLine, which gets its page count from pageSpan, so the count
 * and the minutes always rest on the same number. The button paints nothing itself: the AppCard
 * inside gives the look, while QAbstractButton supplies the click that runs the callback.
 */
#include "features/smart_ebook/presentation/book_chapter_card.h"

#include "core/theme/app_icon.h"
#include "core/theme/app_tokens.h"
#include "shared/widgets/app_card.h"
#include "shared/widgets/app_icon_view.h"
#include "shared/widgets/brand_text.h"
#include "shared/widgets/step_marker.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>

BookChapterCard::BookChapterCard(const BookChapter& chapter, std::function<void()> onTap, QWidget* parent)
    : QAbstractButton(parent) {
  setObjectName(QStringLiteral("bookChapterCard_") + QString::number(chapter.number));
  setCursor(Qt::PointingHandCursor);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* card = new AppCard({.padding = {AppSpace::m, AppSpace::m, AppSpace::m, AppSpace::m}});
  outer->addWidget(card);
  auto* row = new QHBoxLayout;
  row->setSpacing(AppSpace::m);
  auto* badge = new StepMarker(chapter.number);
  badge->setPhase(StepMarker::Phase::current);
  row->addWidget(badge, 0, Qt::AlignVCenter);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(AppSpace::xxs);
  texts->addWidget(new BrandText(BiText(chapter.name), AppType::bodyLarge.weighted(600),
                                 AppColors::color(AppColors::onSurface), 2));
  // Painted texts: a label inside a button would take the button's text colour.
  m_line = new BrandText(pagesLine(chapter), AppType::caption, AppColors::color(AppColors::secondaryText), 1);
  m_line->setObjectName(QStringLiteral("bookChapterLine"));
  texts->addWidget(m_line);
  row->addLayout(texts, 1);
  row->addWidget(new AppIconView(AppIcons::playArrow, {.size = 28, .color = AppColors::primary}), 0,
                 Qt::AlignVCenter);
  card->column()->addLayout(row);
  // The callback is moved into the connection and goes away with the card; an empty one makes a
  // tap do nothing.
  connect(this, &QAbstractButton::clicked, this, [onTap = std::move(onTap)] {
    if (onTap) onTap();
  });
}

int BookChapterCard::pageSpan(const BookChapter& chapter) {
  // Both end pages count, hence the + 1: 41 to 60 are 20 pages. The clamp keeps a reversed range
  // from giving zero or negative pages.
  return std::clamp(chapter.endPage - chapter.startPage + 1, 1, 100000);
}

BiText BookChapterCard::pagesLine(const BookChapter& chapter) {
  // The minutes follow in whole numbers: 20 pages give 61 / 2 = 30, and 3 pages give 10 / 2 = 5,
  // where the exact value is 4.5.
  const int pages = pageSpan(chapter);
  // A page and a half a minute, rounded up.
  const int minutes = (pages * 3 + 1) / 2;
  // The range shows the chapter's own page numbers; only the count beside it is clamped.
  const QString range = QString::number(chapter.startPage) + QStringLiteral("–") + QString::number(chapter.endPage);
  const QString sep = QStringLiteral("  ·  ");
  return BiText(QStringLiteral("Page ") + range + sep + QString::number(pages) + QStringLiteral(" pages") + sep +
                    QStringLiteral("~") + QString::number(minutes) + QStringLiteral(" min"),
                QStringLiteral("पेज ") + range + sep + QString::number(pages) + QStringLiteral(" पेज") + sep +
                    QStringLiteral("~") + QString::number(minutes) + QStringLiteral(" मिनट"));
}

QString BookChapterCard::lineText() const {
  return m_line->text();
}
