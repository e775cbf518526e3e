/*
 * Builds the sheet of chapter rows and hands the chosen number back to its owner. The constructor
 * makes one checkable button per chapter, stores the list and the rows, and only then opens the
 * sheet, since panelHeight() dereferences the stored list and sums the rows. Clicks and outside
 * calls both go through choose(), which uses up the callback, so it runs at most once per sheet.
 */
#include "features/smart_ebook/presentation/chapter_list_sheet.h"

#include "core/theme/app_tokens.h"
#include "shared/widgets/app_card.h"
#include "shared/widgets/app_text.h"
#include "shared/widgets/brand_text.h"
#include "shared/widgets/page_column.h"
#include "shared/widgets/step_marker.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// One chapter of the sheet: badge, name on one line and its pages; selected when it is the current one.
class ChapterSheetRow final : public QAbstractButton {
 public:
  ChapterSheetRow(const BookChapter& chapter, bool current, QWidget* parent) : QAbstractButton(parent) {
    setObjectName(QStringLiteral("chapterSheetRow_") + QString::number(chapter.number));
    setCursor(Qt::PointingHandCursor);
    // The checked state only marks the current chapter. The card's colours, badge and text weight
    // are fixed here from `current`, so a later toggle would not change the look.
    setCheckable(true);
    setChecked(current);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* card = new AppCard({.elevation = AppCard::Options::Elevation::flat,
                              .radius = AppRadius::s,
                              .border = current,
                              .fill = current ? AppColors::infoFill : AppColors::surface,
                              .borderColor = AppColors::primary,
                              .padding = {AppSpace::m, AppSpace::s, AppSpace::m, AppSpace::s}});
    outer->addWidget(card);
    auto* row = new QHBoxLayout;
    row->setSpacing(AppSpace::m);
    auto* badge = new StepMarker(chapter.number);
    badge->setPhase(current ? StepMarker::Phase::current : StepMarker::Phase::upcoming);
    row->addWidget(badge, 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    texts->addWidget(new BrandText(BiText(chapter.name), AppType::bodyLarge.weighted(current ? 700 : 500),
                                   AppColors::color(AppColors::onSurface), 1));
    const QString range = QString::number(chapter.startPage) + QStringLiteral("–") + QString::number(chapter.endPage);
    // Painted texts: a label inside a button would take the button's text colour.
    texts->addWidget(new BrandText(BiText(QStringLiteral("Page ") + range, QStringLiteral("पेज ") + range),
                                   AppType::caption, AppColors::color(AppColors::secondaryText), 1));
    row->addLayout(texts, 1);
    card->column()->addLayout(row);
  }
  // The height follows the card's contents through the layout; panelHeight() adds up these hints.
  QSize sizeHint() const override { return layout()->sizeHint(); }

 protected:
  // QAbstractButton leaves painting pure virtual, so an override is required; it stays empty
  // because the child card and its texts draw everything.
  void paintEvent(QPaintEvent*) override {}
};

}  // namespace

ChapterListSheet::ChapterListSheet(const QList<BookChapter>& chapters, int current,
                                   std::function<void(int)> onChapter, QWidget* page)
    : AppBottomSheet({.name = QStringLiteral("chapterListSheet")}, page), m_onChapter(std::move(onChapter)) {
  column()->addWidget(new AppText(BiText(QStringLiteral("Chapters")), {.role = AppType::title}));
  auto* list = new PageColumn({.width = PageColumn::Width::full,
                               .spacing = AppSpace::xs,
                               .padding = QMargins(0, 0, 0, 0),
                               .name = QStringLiteral("chapterSheetList")});
  for (const BookChapter& chapter : chapters) {
    auto* row = list->add(new ChapterSheetRow(chapter, chapter.number == current, nullptr));
    // Copied for the lambda, because `chapter` refers into the caller's list, which may be gone
    // when the row is clicked.
    const int number = chapter.number;
    connect(row, &QAbstractButton::clicked, this, [this, number] { choose(number); });
    m_rows.append(row);
  }
  list->addStretch();
  m_list = list;
  column()->addWidget(list, 1);
  open();
}

// Takes the panel's hint without the list's share, which leaves the heading and margins, then adds
// the real height of the rows.
int ChapterListSheet::panelHeight(int pageHeight) const {
  // The rows sit in a scroll area, whose own size hint knows nothing of them.
  int wanted = panel()->sizeHint().height() - m_list->sizeHint().height();
  for (const QAbstractButton* row : m_rows) wanted += row->sizeHint().height() + AppSpace::xs;
  // On a page 1000 high the bounds are 240 and 700, so rows that want 900 get 700 and scroll.
  return std::clamp(wanted, std::min(240, pageHeight), std::max(1, pageHeight * 7 / 10));
}

// The callback is moved to a local and the member cleared before dismiss(), so a second call finds
// nothing to run, and the callback no longer depends on the sheet once it is closing.
void ChapterListSheet::choose(int number) {
  const std::function<void(int)> onChapter = m_onChapter;
  m_onChapter = nullptr;
  dismiss();
  if (onChapter) onChapter(number);
}
