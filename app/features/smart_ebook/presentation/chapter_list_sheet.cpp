#include "features/smart_ebook/presentation/chapter_list_sheet.h"

#include "core/theme/app_tokens.h"
#include "shared/widgets/app_card.h"
#include "shared/widgets/app_text.h"
#include "shared/widgets/brand_text.h"
#include "shared/widgets/page_column.h"
#include "shared/widgets/step_marker.h"

#include <QAbstractButton>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// One chapter of the sheet: badge, name on one line and its pages; selected when it is the current one.
class ChapterSheetRow final : public QAbstractButton {
 public:
  ChapterSheetRow(const BookChapter& chapter, bool current, QWidget* parent) : QAbstractButton(parent) {
    setObjectName(QStringLiteral("chapterSheetRow_") + QString::number(chapter.number));
    setCursor(Qt::PointingHandCursor);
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
  QSize sizeHint() const override { return layout()->sizeHint(); }

 protected:
  void paintEvent(QPaintEvent*) override {}
};

}  // namespace

ChapterListSheet::ChapterListSheet(const QList<BookChapter>& chapters, int current,
                                   std::function<void(int)> onChapter, QWidget* page)
    : QWidget(page), m_onChapter(std::move(onChapter)) {
  setObjectName(QStringLiteral("chapterListSheet"));
  setFocusPolicy(Qt::StrongFocus);
  m_panel = new AppCard({.elevation = AppCard::Options::Elevation::floating,
                         .radius = AppRadius::xl,
                         .border = false,
                         .padding = {AppSpace::l, AppSpace::l, AppSpace::l, AppSpace::xxl},
                         .name = QStringLiteral("chapterListPanel")},
                        this);
  auto* column = static_cast<AppCard*>(m_panel)->column();
  column->setSpacing(AppSpace::s);
  column->addWidget(new AppText(BiText(QStringLiteral("Chapters")), {.role = AppType::title}));
  auto* list = new PageColumn({.width = PageColumn::Width::full,
                               .spacing = AppSpace::xs,
                               .padding = QMargins(0, 0, 0, 0),
                               .name = QStringLiteral("chapterSheetList")});
  for (const BookChapter& chapter : chapters) {
    auto* row = list->add(new ChapterSheetRow(chapter, chapter.number == current, nullptr));
    const int number = chapter.number;
    connect(row, &QAbstractButton::clicked, this, [this, number] { choose(number); });
    m_rows.append(row);
  }
  list->addStretch();
  m_list = list;
  column->addWidget(list, 1);

  page->installEventFilter(this);
  setGeometry(page->rect());
  m_panel->setGeometry(_panelRect());
  m_slide = new QPropertyAnimation(m_panel, "pos", this);
  m_slide->setDuration(kSlideMs);
  m_slide->setEasingCurve(QEasingCurve::OutCubic);
  m_slide->setStartValue(QPoint(_panelRect().x(), height()));
  m_slide->setEndValue(_panelRect().topLeft());
  raise();
  show();
  setFocus();
  m_slide->start();
}

QRect ChapterListSheet::_panelRect() const {
  const int width = std::min(720, rect().width());
  // The rows sit in a scroll area, whose own size hint knows nothing of them.
  int wanted = m_panel->sizeHint().height() - m_list->sizeHint().height();
  for (const QAbstractButton* row : m_rows) wanted += row->sizeHint().height() + AppSpace::xs;
  const int height = std::clamp(wanted, std::min(240, rect().height()), std::max(1, rect().height() * 7 / 10));
  // The panel's lower corners lie below the page, so only its top is rounded.
  const int overlap = static_cast<int>(AppRadius::xl);
  return {(rect().width() - width) / 2, rect().height() - height, width, height + overlap};
}

void ChapterListSheet::choose(int number) {
  const std::function<void(int)> onChapter = m_onChapter;
  dismiss();
  if (onChapter) onChapter(number);
}

void ChapterListSheet::dismiss() {
  m_onChapter = nullptr;
  hide();
  deleteLater();
}

bool ChapterListSheet::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parentWidget() && event->type() == QEvent::Resize) {
    setGeometry(parentWidget()->rect());
    if (m_slide->state() == QAbstractAnimation::Running) m_slide->stop();
    m_panel->setGeometry(_panelRect());
  }
  return QWidget::eventFilter(watched, event);
}

void ChapterListSheet::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), AppColors::color(AppColors::scrim));
}

void ChapterListSheet::mousePressEvent(QMouseEvent* event) {
  event->accept();
  if (!m_panel->geometry().contains(event->position().toPoint())) dismiss();
}

void ChapterListSheet::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    dismiss();
    return;
  }
  QWidget::keyPressEvent(event);
}
