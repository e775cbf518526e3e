/*
 * Takes a chapter's questions one after another and then swaps to a score screen. One question
 * page is built and its chip, text and button are reused, while the option widgets are made anew
 * for each question. choose() records an answer and reveals the button; advance() clears that
 * answer and moves on, or ends the test. m_index, m_answered and m_finished decide which call is
 * accepted, so one made out of turn does nothing.
 */
#include "features/smart_board/presentation/pages/live_class/period_test_view.h"

#include "core/theme/app_icon.h"
#include "core/theme/app_tokens.h"
#include "features/smart_board/presentation/pages/live_class/live_message_view.h"
#include "features/smart_board/presentation/smart_board_look.h"
#include "shared/widgets/answer_choice.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/app_chip.h"
#include "shared/widgets/app_text.h"
#include "shared/widgets/page_column.h"

#include <QStackedLayout>
#include <QVBoxLayout>

PeriodTestView::PeriodTestView(ChapterContent chapter, QWidget* parent)
    : QWidget(parent), m_chapter(std::move(chapter)) {
  setObjectName(QStringLiteral("periodTestView"));
  m_stack = new QStackedLayout(this);

  auto* column = new PageColumn(
      {.width = PageColumn::Width::wide, .spacing = AppSpace::l, .name = QStringLiteral("periodTestColumn")});
  m_questionView = column;
  m_progress = column->add(new AppChip({}, {.tone = ChipTone::danger,
                                            .accent = LiveClassInk::quickTest,
                                            .filled = true,
                                            .icon = AppIcons::timer,
                                            .name = QStringLiteral("periodTestProgress")}),
                           0, Qt::AlignLeft);
  // Questions and options come from the chapter's files: plain text.
  m_question =
      column->add(new AppText({}, {.role = AppType::title, .name = QStringLiteral("periodTestQuestion")}));
  m_optionColumn = new QVBoxLayout;
  m_optionColumn->setSpacing(AppSpace::s);
  column->addLayout(m_optionColumn);
  m_advance = column->add(new AppButton({}, [this] { advance(); }, {.fullWidth = true}));
  m_advance->setObjectName(QStringLiteral("periodTestAdvance"));
  column->addStretch(1);
  m_stack->addWidget(column);

  if (m_chapter.questions.isEmpty()) {
    // The resolver never tests such a chapter; should one arrive, there is nothing to ask.
    _showScore();
    return;
  }
  // m_index is 0 here, and the return above ensures that question 0 exists.
  _showQuestion();
}

QString PeriodTestView::progressText() const {
  return m_progress->text();
}

// Needs m_index to be a valid question index. It refills the widgets but leaves the answer state
// alone, so advance() resets that before calling.
void PeriodTestView::_showQuestion() {
  const QuizQuestion& q = m_chapter.questions.at(m_index);
  // m_index counts from 0 and the chip from 1: with m_index 2 of ten questions the chip ends in
  // "3/10".
  const QString position = QStringLiteral("  •  ") + QString::number(m_index + 1) + QLatin1Char('/') +
                           QString::number(m_chapter.questions.size());
  m_progress->setText(BiText(QStringLiteral("Quick Test") + position, QStringLiteral("झटपट टेस्ट") + position));
  m_question->setText(BiText(q.question));
  // deleteLater() frees an option only once control is back in the event loop, so it is hidden now
  // to keep it from showing beside the new ones.
  for (AnswerChoice* old : m_options) {
    m_optionColumn->removeWidget(old);
    old->hide();
    old->deleteLater();
  }
  m_options.clear();
  for (int i = 0; i < q.options.size(); ++i) {
    // The letters wrap after Z: option 0 gets A, option 25 gets Z and option 26 gets A again.
    auto* option = new AnswerChoice(BiText(q.options.at(i)), {.lead = QString(QChar(u'A' + (i % 26)))});
    option->setObjectName(QStringLiteral("periodTestOption"));
    option->setAction([this, i] { choose(i); });
    m_optionColumn->addWidget(option);
    m_options.append(option);
  }
  // With five questions, m_index 4 gives 5 >= 5, so the button reads "Finish"; at 3 it still reads
  // "Next".
  const bool last = m_index + 1 >= m_chapter.questions.size();
  m_advance->setLabel(last ? BiText("Finish", "समाप्त") : BiText("Next", "अगला"));
  m_advance->setVisible(false);
}

void PeriodTestView::choose(int option) {
  if (m_answered || m_finished || option < 0 || option >= m_options.size()) return;
  const QuizQuestion& q = m_chapter.questions.at(m_index);
  m_selected = option;
  m_answered = true;
  if (option == q.correctIndex) ++m_score;
  // The right option is marked even when another was chosen. With correctIndex 2 and a choice of
  // 0, option 0 is marked wrong, 2 right, and the rest stay unmarked. Every option loses its
  // action.
  for (int i = 0; i < m_options.size(); ++i) {
    if (i == q.correctIndex) {
      m_options.at(i)->setMark(AnswerMark::right);
    } else if (i == option) {
      m_options.at(i)->setMark(AnswerMark::wrong);
    }
    m_options.at(i)->setAction({});
  }
  m_advance->setVisible(true);
}

void PeriodTestView::advance() {
  if (!m_answered || m_finished) return;
  if (m_index + 1 < m_chapter.questions.size()) {
    ++m_index;
    // choose() refuses while m_answered is set, so the next question could not be answered without
    // this reset.
    m_selected.reset();
    m_answered = false;
    _showQuestion();
    return;
  }
  m_finished = true;
  _showScore();
}

void PeriodTestView::_showScore() {
  // Set here as well because the constructor comes straight here for a chapter without questions,
  // which shows 0 / 0.
  m_finished = true;
  const QString figures = QStringLiteral(": ") + QString::number(m_score) + QStringLiteral(" / ") +
                          QString::number(m_chapter.questions.size());
  auto* view = new LiveMessageView(AppIcons::emojiEvents, BiText("Test complete", "टेस्ट पूरा"),
                                   BiText(QStringLiteral("Score") + figures, QStringLiteral("अंक") + figures));
  view->setObjectName(QStringLiteral("periodTestScore"));
  m_scoreView = view;
  // The question page stays in the stack behind the score, so progressText() and options() still
  // have live widgets to read after the end.
  m_stack->addWidget(view);
  m_stack->setCurrentWidget(view);
}
