/*
 * Runs an oral quiz, one question at a time: a countdown to think, then the answer on request,
 * then a mark for the class, then the next question. The progress lives in m_state; the handlers
 * change it and call _render(), which sets the widgets from it. A second timer closes a quiz
 * nobody touches. The result goes to the day log once, from _mark() after the last question or
 * from _finish() when the quiz ends early. The coroutine at the end opens the dialog and turns its
 * closing into a score or nothing.
 */
#include "features/ai_teaching/presentation/concept_quiz_dialog.h"

#include "core/navigation/app_bar_actions.h"
#include "core/theme/app_icon.h"
#include "core/theme/app_tokens.h"
#include "features/ai_teaching/domain/teaching_day_log.h"
#include "kit/async.h"
#include "shared/widgets/app_card.h"
#include "shared/widgets/app_chip.h"
#include "shared/widgets/app_text.h"
#include "shared/widgets/common_primary_button.h"
#include "shared/widgets/common_secondary_button.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

namespace {

constexpr int kQuizMaxWidth = 640;
constexpr int kQuizMinWidth = 520;

struct LevelNames {
  QString english;
  QString hindi;
};

// A level the pack did not name shows as it is written.
LevelNames levelNames(const QString& level) {
  if (level == QLatin1String("easy")) return {QStringLiteral("Easy"), QStringLiteral("आसान")};
  if (level == QLatin1String("medium")) return {QStringLiteral("Medium"), QStringLiteral("मध्यम")};
  if (level == QLatin1String("hard")) return {QStringLiteral("Hard"), QStringLiteral("कठिन")};
  return {level, level};
}

BiText quizHeaderText(int index, int count, const QString& level) {
  // The index counts from 0 and the display from 1: index 1 of 5 at level "easy" gives "🎯 Quick
  // Quiz · 2/5 · Easy".
  const QString position = QStringLiteral(" · %1/%2 · ").arg(index + 1).arg(count);
  const LevelNames names = levelNames(level);
  return BiText(QStringLiteral("🎯 Quick Quiz") + position + names.english,
                QStringLiteral("🎯 झटपट क्विज़") + position + names.hindi);
}

BiText thinkLine(int secondsLeft) {
  const QString count = QStringLiteral(" (%1)").arg(secondsLeft);
  return BiText(QStringLiteral("🤔 Think… say the answer in your mind") + count,
                QStringLiteral("🤔 सोचो… मन में जवाब बोलो") + count);
}

}  // namespace

// Uses the same names as the header chip, so a level reads alike in both places.
BiText QuizDialog::levelLabel(const QString& level) {
  const LevelNames names = levelNames(level);
  return BiText(names.english, names.hindi);
}

QuizDialog::QuizDialog(QString conceptTitle, QList<QuizQA> questions, QWidget* parent)
    : AppDialog({.title = {},
                 .content = new QWidget,
                 .name = QStringLiteral("conceptQuiz"),
                 .minWidth = kQuizMinWidth},
                parent),
      m_concept(std::move(conceptTitle)),
      m_questions(std::move(questions)) {
  // The dialog's own title stays empty and hidden; the row with the header chip and the skip
  // button takes its place.
  titleText()->hide();
  // As wide as allowed where the window leaves room for it.
  const int room = parent ? parent->window()->width() - 2 * AppSpace::xxl : kQuizMaxWidth;
  // Room for 600 gives a minimum width of 600, room for 400 still gives 520, and room for 900
  // gives 640.
  setMinimumWidth(qBound(kQuizMinWidth, room, kQuizMaxWidth));
  setMaximumWidth(kQuizMaxWidth);

  QWidget* body = content();
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(AppSpace::m);

  auto* headerRow = new QHBoxLayout;
  headerRow->setSpacing(AppSpace::s);
  m_header = new AppChip({}, {.tone = ChipTone::brand, .name = QStringLiteral("quizHeader")}, body);
  headerRow->addWidget(m_header);
  headerRow->addStretch(1);
  // Skipping is a plain reject(), so it passes through done() and _finish(), and the questions
  // marked so far are logged.
  m_skip = new AppBarIconButton(
      AppIcons::close, [this] { reject(); }, BiText(QStringLiteral("Skip"), QStringLiteral("छोड़ें")), body);
  m_skip->setObjectName(QStringLiteral("quizSkip"));
  m_skip->setForeground(AppColors::color(AppColors::secondaryText));
  headerRow->addWidget(m_skip);
  column->addLayout(headerRow);

  // The pack's texts are shown as they are written, never as markup.
  column->addWidget(new AppText(
      m_concept,
      {.role = AppType::caption, .color = AppColors::secondaryText, .name = QStringLiteral("quizConcept")},
      body));
  m_question = new AppText(
      {}, {.role = AppType::headline.sized(22).weighted(700), .name = QStringLiteral("quizQuestion")}, body);
  column->addWidget(m_question);

  m_think = new AppText(
      {},
      {.role = AppType::bodyLarge, .color = AppColors::secondaryText, .name = QStringLiteral("quizThink")},
      body);
  column->addWidget(m_think);
  // Starts without an action; _render() gives it one when the countdown reaches 0.
  m_showAnswer = new CommonPrimaryButton(BiText(QStringLiteral("Show answer"), QStringLiteral("उत्तर देखें")),
                                         nullptr, {.icon = AppIcons::visibility}, body);
  m_showAnswer->setObjectName(QStringLiteral("quizShowAnswer"));
  column->addWidget(m_showAnswer, 0, Qt::AlignLeft);

  m_answerBox = new AppCard({.elevation = AppCard::Elevation::flat,
                             .fill = AppColors::successFill,
                             .borderColor = AppColors::success,
                             .name = QStringLiteral("quizAnswerBox")},
                            body);
  m_answer = m_answerBox->add(new AppText({}, {.role = AppType::bodyLarge.weighted(600),
                                               .color = AppColors::successDark,
                                               .name = QStringLiteral("quizAnswer")}));
  column->addWidget(m_answerBox);

  m_marks = new QWidget(body);
  auto* marks = new QHBoxLayout(m_marks);
  marks->setContentsMargins(0, 0, 0, 0);
  marks->setSpacing(AppSpace::m);
  m_markRight = new CommonPrimaryButton(
      BiText(QStringLiteral("Class got it right"), QStringLiteral("कक्षा ने सही बताया")),
      [this] { _mark(true); }, {.fullWidth = true, .icon = AppIcons::check, .tone = ButtonTone::success},
      m_marks);
  m_markRight->setObjectName(QStringLiteral("quizMarkRight"));
  m_markRevision = new CommonSecondaryButton(
      BiText(QStringLiteral("Needs revision"), QStringLiteral("दोहराना होगा")), [this] { _mark(false); },
      {.fullWidth = true, .icon = AppIcons::replay, .tone = ButtonTone::warning}, m_marks);
  m_markRevision->setObjectName(QStringLiteral("quizMarkRevision"));
  marks->addWidget(m_markRight, 1);
  marks->addWidget(m_markRevision, 1);
  column->addWidget(m_marks);

  // These come last because _startThinking() renders at once and needs every widget made above.
  _restartIdle();
  _startThinking();
}

// Covers a dialog destroyed without being closed, for example along with its parent. After a
// normal close this second call does nothing.
QuizDialog::~QuizDialog() {
  _finish();
}

// Accepting and rejecting both lead here. The timers are stopped and the log is written before the
// base class announces the end to its listeners.
void QuizDialog::done(int result) {
  _finish();
  AppDialog::done(result);
}

void QuizDialog::_startThinking() {
  // Every question gets the full time to think, not just the first.
  m_state.thinkSecondsLeft = kThinkSeconds;
  // Rendered before the timer starts, so the full count shows at once and not only after the first
  // second.
  _render();
  QPointer<QuizDialog> self(this);
  // Two countdowns do not overlap: the next one starts from _mark(), which needs a revealed
  // answer, and revealing needs a count of 0, at which the timer has already cancelled itself.
  m_thinkTimer = kit::Clock::instance().periodic(std::chrono::seconds(1), [self] {
    // The guarded pointer covers a dialog that is gone, and a hidden dialog keeps its count until
    // it is visible again.
    if (!self || !self->isVisible()) return;
    if (self->m_state.thinkSecondsLeft > 0) --self->m_state.thinkSecondsLeft;
    // With 1 second left this tick brings the count to 0 and stops the timer; the render below
    // then hides the thinking line and gives the answer button its action.
    if (self->m_state.thinkSecondsLeft == 0) self->m_thinkTimer.cancel();
    self->_render();
  });
}

// Armed when the dialog is built and again at each reveal and each mark. Running out counts as a
// skip, so questions already marked are still logged.
void QuizDialog::_restartIdle() {
  QPointer<QuizDialog> self(this);
  m_idleTimer = kit::Clock::instance().singleShot(kIdleLimit, [self] {
    if (self && self->isVisible()) self->reject();
  });
}

void QuizDialog::_reveal() {
  // Ignores a second reveal as well as one that comes before the countdown is over.
  if (m_state.revealed || m_state.thinkSecondsLeft > 0) return;
  _restartIdle();
  m_state.revealed = true;
  _render();
}

void QuizDialog::_mark(bool correct) {
  // Only a revealed answer can be marked, and moving on clears the flag, so a double click cannot
  // mark the next question as well. After the end m_finished blocks further marks.
  if (!m_state.revealed || m_finished) return;
  _restartIdle();
  if (correct) ++m_state.right;
  const int count = static_cast<int>(m_questions.size());
  // With 3 questions, marking index 0 or 1 moves on; at index 2 the test is 3 < 3 and the quiz
  // ends. Until then the index equals the number of questions marked.
  if (m_state.index + 1 < count) {
    ++m_state.index;
    m_state.revealed = false;
    _startThinking();
    return;
  }
  // Must be set before accept(), which leads through done() to _finish(); otherwise the quiz would
  // be logged a second time there.
  m_state.reported = true;
  TeachingDayLog::addQuizResult(m_state.right, count);
  // Also stored before accept(), because the handler of the finished signal reads the score while
  // the dialog closes.
  m_score = ConceptQuizScore{m_state.right, count};
  accept();
}

void QuizDialog::_render() {
  // Without questions there is nothing to show, and the upper bound of the index below would be
  // -1.
  if (m_questions.isEmpty()) return;
  const QuizQA& qa = m_questions.at(qBound(0, m_state.index, static_cast<int>(m_questions.size()) - 1));
  m_header->setText(quizHeaderText(m_state.index, static_cast<int>(m_questions.size()), qa.level));
  m_question->setText(qa.q);
  m_answer->setText(qa.a);
  const bool thinking = m_state.thinkSecondsLeft > 0;
  m_think->setText(thinkLine(m_state.thinkSecondsLeft));
  m_think->setVisible(!m_state.revealed && thinking);
  m_showAnswer->setVisible(!m_state.revealed);
  // While the countdown runs the button is visible but has an empty action, so the answer cannot
  // be called up early.
  m_showAnswer->setAction(thinking ? std::function<void()>() : [this] { _reveal(); });
  m_answerBox->setVisible(m_state.revealed);
  m_marks->setVisible(m_state.revealed);
  // The answer and the mark buttons come and go, so the dialog is fitted to what is now visible.
  adjustSize();
}

void QuizDialog::_finish() {
  if (m_finished) return;
  // Set first, so the steps below run once although both done() and the destructor call this
  // method.
  m_finished = true;
  m_thinkTimer.cancel();
  m_idleTimer.cancel();
  // The questions marked before the quiz ended early still count, as a quiz of that many questions.
  if (!m_state.reported && m_state.index > 0) {
    m_state.reported = true;
    // Closing on the fourth question with 2 right logs 2 of 3, as the open question is not
    // counted. Closing on the first logs nothing. This path sets no score for the caller.
    TeachingDayLog::addQuizResult(m_state.right, m_state.index);
  }
}

QCoro::Task<std::optional<ConceptQuizScore>> showConceptQuiz(QWidget* context, QString conceptTitle,
                                                             QList<QuizQA> questions) {
  // No dialog appears without questions, and the caller gets the same empty result as for a
  // skipped quiz.
  if (questions.isEmpty()) co_return std::nullopt;
  auto* dialog =
      new QuizDialog(std::move(conceptTitle), std::move(questions), context ? context->window() : nullptr);
  // The dialog deletes itself after closing, so nobody here has to.
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  kit::Future<std::optional<ConceptQuizScore>> outcome;
  // Connected before the dialog opens, so no ending can be missed. The handlers hold copies of
  // `outcome`, which stand for the one result awaited below.
  QObject::connect(dialog, &QDialog::finished, dialog,
                   [outcome, dialog](int) mutable { outcome.complete(dialog->score()); });
  // A dialog that goes away with its window counts as skipped.
  QObject::connect(dialog, &QObject::destroyed, [outcome]() mutable { outcome.complete(std::nullopt); });
  // The qualified name picks QDialog's own open(), which shows the dialog modally and returns at
  // once; the result arrives through the signals above.
  dialog->QDialog::open();
  co_return co_await outcome;
}
