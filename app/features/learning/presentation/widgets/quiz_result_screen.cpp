/*
 * Lays out the page of a finished quiz once, in the constructor, from a QuizResult that the widget
 * keeps. The score is used in two forms: percentOf gives the whole number written in the ring,
 * while the result's share goes to the ring itself and picks the colour. toneOfShare is the one
 * place where a share becomes a colour, so the ring, the grade line and colorOf agree. The
 * accessors hand out what the constructor built.
 */
#include "features/learning/presentation/widgets/quiz_result_screen.h"

#include "core/theme/app_icon.h"
#include "core/theme/app_tokens.h"
#include "features/learning/presentation/widgets/learning_view_parts.h"
#include "kit/format.h"
#include "shared/widgets/app_icon_view.h"
#include "shared/widgets/app_text.h"
#include "shared/widgets/common_secondary_button.h"
#include "shared/widgets/page_column.h"
#include "shared/widgets/score_ring.h"
#include "shared/widgets/stat_bubble.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

// The limits are tried from the top down and the first one reached wins, so their order matters:
// 0.75 misses 0.9, reaches 0.7 and gives success. A share exactly on a limit belongs to the upper
// band, so 0.5 is still warningDark.
QRgb toneOfShare(double share) {
  if (share >= 0.9) return AppColors::successDark;
  if (share >= 0.7) return AppColors::success;
  if (share >= 0.5) return AppColors::warningDark;
  return AppColors::danger;
}

}  // namespace

// The score is widened to 64 bits before the multiplication, so a large score times 100 does not
// overflow an int. The division drops the remainder: 2 of 3 gives 200 / 3 = 66.
int QuizResultScreen::percentOf(const QuizResult& result) {
  // Whole numbers, so that 29 of 100 reads 29 % and not the 28 a real division can give.
  return result.total > 0 ? static_cast<int>(static_cast<qint64>(result.score) * 100 / result.total) : 0;
}

QColor QuizResultScreen::colorOf(const QuizResult& result) {
  return AppColors::color(toneOfShare(result.share()));
}

QuizResultScreen::QuizResultScreen(QuizResult result, std::function<void()> onRestart, QWidget* parent)
    : QWidget(parent), m_result(std::move(result)) {
  // The argument has been moved into m_result, so the constructor reads the member from here on.
  const QRgb tone = toneOfShare(m_result.share());
  auto* body =
      new PageColumn({.width = PageColumn::Width::card, .spacing = AppSpace::s + 2, .name = "quizResult"});
  const Qt::Alignment centred = Qt::AlignCenter;
  body->add(new AppText(m_result.gradeEmoji(), {.role = AppType::display.sized(56), .align = centred}));
  body->add(new AppText(QStringLiteral("Quiz Completed!"), {.role = AppType::display, .align = centred}));
  body->add(new AppText(
      m_result.chapterName,
      {.role = AppType::bodyLarge.sized(16), .color = AppColors::secondaryText, .align = centred}));
  body->addSpacing(AppSpace::s);

  m_ring = body->add(new ScoreRing(m_result.share(), QString::number(percentOf(m_result)) + QLatin1Char('%'),
                                   AppColors::color(tone)),
                     0, Qt::AlignHCenter);
  body->add(new AppText(
      gradeText(),
      {.role = AppType::title.sized(20), .color = tone, .align = centred, .name = "resultGrade"}));
  body->addSpacing(AppSpace::s);

  auto* bubbles = new QHBoxLayout;
  bubbles->setSpacing(AppSpace::xxl + 4);
  // This stretch and the equal one after the loop keep the bubbles centred as a group.
  bubbles->addStretch(1);
  // The wrong count is derived, not stored: 7 right of 10 gives the bubbles 7, 3 and 10. The
  // labels pass through fromLatin1, so they must stay within Latin-1.
  const struct {
    int value;
    const char* label;
    QRgb color;
  } stats[] = {{m_result.score, "Correct", AppColors::success},
               {m_result.total - m_result.score, "Wrong", AppColors::danger},
               {m_result.total, "Total Q", AppColors::primary}};
  for (const auto& stat : stats) {
    auto* bubble = new StatBubble(QString::number(stat.value), QString::fromLatin1(stat.label),
                                  AppColors::color(stat.color));
    m_bubbles << bubble;
    bubbles->addWidget(bubble);
  }
  bubbles->addStretch(1);
  body->addLayout(bubbles);
  body->addSpacing(AppSpace::s);

  // Kept as a member so that savedNote() returns the very text the row shows.
  m_note = QStringLiteral("Result saved  ·  ") + kit::formatDate(m_result.completedAt, u"d/M/yyyy  HH:mm");
  auto* noteRow = new QHBoxLayout;
  noteRow->setSpacing(AppSpace::s);
  noteRow->addStretch(1);
  noteRow->addWidget(new AppIconView(AppIcons::save, {.size = 18, .color = AppColors::secondaryText}), 0, Qt::AlignVCenter);
  noteRow->addWidget(
      new AppText(m_note, {.color = AppColors::secondaryText, .wrap = false, .name = "resultNote"}));
  noteRow->addStretch(1);
  body->addLayout(noteRow);
  body->addSpacing(AppSpace::s);

  m_restart = body->add(new CommonSecondaryButton(QStringLiteral("Restart Lesson"), std::move(onRestart),
                                                  {.fullWidth = true, .icon = AppIcons::replay}));
  m_restart->setObjectName(QStringLiteral("resultRestart"));
  learning_view::column(this, 0)->addWidget(body);
}

QString QuizResultScreen::gradeText() const {
  return QStringLiteral("Grade ") + m_result.grade();
}
