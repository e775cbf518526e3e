/*
 * Builds the card's widgets once and then refills them from the lesson provider whenever it
 * reports a change. _apply decides between the idle and the teaching look and keeps that choice in
 * m_idle, which lines() and open() rely on. The button and a left click on the card both end in
 * open(), which pushes the smart board with a flag asking for this lesson.
 */
#include "shared/widgets/current_lesson_card.h"

#include "core/lesson_sync/unified_lesson_notifier.h"
#include "core/routing/presentation/screen_target.h"
#include "core/theme/app_tokens.h"
#include "kit/provider.h"
#include "kit/router.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/app_card.h"
#include "shared/widgets/app_icon_view.h"
#include "shared/widgets/app_text.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace {

// A mode that matches none of the three, an empty one included, gets the smart display icon.
AppIcon lessonModeIcon(const QString& mode) {
  if (mode == QLatin1String("online")) return AppIcons::language;
  if (mode == QLatin1String("ebook")) return AppIcons::menuBook;
  if (mode == QLatin1String("auto")) return AppIcons::smartToy;
  return AppIcons::smartDisplay;
}

}  // namespace

CurrentLessonCard::CurrentLessonCard(kit::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container) {
  setObjectName(QStringLiteral("currentLessonCard"));
  setMinimumHeight(72);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* card = new AppCard({.elevation = AppCard::Elevation::flat, .padding = {0, 0, AppSpace::m, 0}});
  card->setMinimumHeight(72);
  outer->addWidget(card);

  auto* row = new QHBoxLayout;
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(AppSpace::m);
  auto* bar = new QWidget;
  bar->setFixedWidth(5);
  // A plain QWidget does not paint its palette's Window colour by itself; without this the strip
  // would stay blank.
  bar->setAutoFillBackground(true);
  QPalette teal = bar->palette();
  teal.setColor(QPalette::Window, AppColors::color(AppAccents::teal));
  bar->setPalette(teal);
  row->addWidget(bar);

  m_icon = new AppIconView(AppIcons::schedule, {.size = 22, .color = AppAccents::teal, .badge = 40});
  row->addWidget(m_icon);

  auto* lines = new QVBoxLayout;
  lines->setContentsMargins(0, AppSpace::s, 0, AppSpace::s);
  lines->setSpacing(2);
  m_heading = new AppText(BiText("NOW TEACHING", "अभी चल रहा है · NOW TEACHING"),
                          {.role = AppType::caption, .color = AppAccents::teal, .wrap = false});
  m_lesson = new AppText({}, {.role = AppType::bodyLarge, .wrap = false});
  m_mode = new AppText({}, {.role = AppType::caption, .color = AppColors::secondaryText, .wrap = false});
  for (AppText* line : {m_heading, m_lesson, m_mode}) {
    // With Ignored the text's own width does not count, so a long lesson name cannot force the
    // card wider than its place; the lines take whatever room the row leaves them.
    line->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    lines->addWidget(line);
  }
  row->addLayout(lines, 1);

  m_continue =
      new AppButton(BiText("Continue", "जारी रखें"), [this] { open(); }, {.icon = AppIcons::playArrow});
  row->addWidget(m_continue, 0, Qt::AlignVCenter);
  card->column()->addLayout(row);

  // Subscribing comes after all the widgets exist, because _apply uses every one of them. The
  // direct call below shows the lesson that is already recorded, without waiting for a change.
  kit::subscribe(this, &container.read(unifiedLessonProvider), [this] { _apply(); });
  _apply();
}

void CurrentLessonCard::_apply() {
  const std::optional<UnifiedLesson>& lesson = m_container.read(unifiedLessonProvider).state();
  // A recorded lesson with an empty subject counts as none, so the card does not show a line with
  // a gap in it.
  m_idle = !lesson || lesson->subject.isEmpty();
  m_continue->setVisible(!m_idle);
  m_lesson->setVisible(!m_idle);
  m_mode->setVisible(!m_idle);
  // The pointing hand shows only while a click would open something.
  setCursor(m_idle ? Qt::ArrowCursor : Qt::PointingHandCursor);
  if (m_idle) {
    m_icon->setIcon(AppIcons::schedule);
    m_icon->setColor(AppColors::disabledText);
    m_heading->setText(BiText("No class running right now", "कोई कक्षा चालू नहीं / No class running"));
    m_heading->setColor(AppColors::secondaryText);
    // The lesson and mode lines keep their old texts here; they are hidden, and lines() leaves
    // them out while idle.
    return;
  }
  m_icon->setIcon(lessonModeIcon(lesson->mode));
  // Colours and heading are set again on each pass, since an idle spell before this one has
  // changed them.
  m_icon->setColor(AppAccents::teal);
  m_heading->setText(BiText("NOW TEACHING", "अभी चल रहा है · NOW TEACHING"));
  m_heading->setColor(AppAccents::teal);
  QString classLabel = lesson->classLabel;
  // Underscores in the label become spaces: "Class_8" with the subject "Science" and chapter 3
  // reads "Class 8 · Science · Chapter 3".
  classLabel.replace(QLatin1Char('_'), QLatin1Char(' '));
  m_lesson->setText(classLabel + QStringLiteral(" · ") + lesson->subject + QStringLiteral(" · Chapter ") +
                    QString::number(lesson->chapterNo));
  const ModeLabelPair mode = modeLabelPair(lesson->mode);
  m_mode->setText(BiText(mode.english + QStringLiteral(" · continue in one tap"),
                         mode.hindi + QStringLiteral(" · एक टैप में जारी रखें")));
}

QStringList CurrentLessonCard::lines() const {
  if (m_idle) return {m_heading->text()};
  return {m_heading->text(), m_lesson->text(), m_mode->text()};
}

void CurrentLessonCard::open() {
  // Clicks on the idle card arrive here too, as the mouse handler does not check for it.
  if (m_idle) return;
  // The board opens on the lesson the card names, not on whatever it showed last.
  if (kit::AppRouter* router = kit::AppRouter::of(this)) {
    router->push("/smart_board"_screen,
                 QVariantMap{{QLatin1String(UnifiedLessonNotifier::kOpenOnBoardExtra), true}});
  }
}

void CurrentLessonCard::mouseReleaseEvent(QMouseEvent* event) {
  // The release must fall inside the card, so a press can be called off by dragging away before
  // letting go.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) open();
  QWidget::mouseReleaseEvent(event);
}
