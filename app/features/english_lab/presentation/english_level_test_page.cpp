/*
 * Runs the level test as a small state machine over stage, question and stage score. A tap goes
 * through _answer(), which marks the options and starts a short pause; _afterAnswer() then moves
 * to the next question, to the next stage or to _finish(), which stores the level. Each step
 * changes the state first and then calls _render(), which builds the whole view again. Leaving the
 * page cancels the pause and stops the speech, so no step runs afterwards.
 */
#include "features/english_lab/presentation/english_level_test_page.h"

#include "core/navigation/app_page_scaffold.h"
#include "core/theme/app_icon.h"
#include "core/theme/app_tokens.h"
#include "features/english_lab/domain/english_level_test_questions.h"
#include "features/english_lab/domain/english_random.h"
#include "features/english_lab/presentation/page_leave_watch.h"
#include "kit/provider.h"
#include "kit/router.h"
#include "shared/widgets/answer_choice.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/app_snack_bar.h"
#include "shared/widgets/app_text.h"
#include "shared/widgets/brand_section.h"
#include "shared/widgets/layout_tools.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/page_column.h"
#include "shared/widgets/progress_line.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>

namespace {

// Right answers needed to pass a stage: with three questions, one mistake is allowed.
constexpr int kPassMark = 2;

// Sums the stages before the given one, so with three questions each, stage 2 gives 6. The number
// of stages is a valid argument too and gives the total, which totalQuestions() uses.
int questionsBefore(int stage) {
  int count = 0;
  for (int s = 0; s < stage; ++s)
    count += static_cast<int>(levelTestStages().at(static_cast<size_t>(s)).size());
  return count;
}

int totalQuestions() {
  return questionsBefore(static_cast<int>(levelTestStages().size()));
}

}  // namespace

EnglishLevelTestPage::EnglishLevelTestPage(kit::ProviderContainer& container, QWidget* parent)
    : QWidget(parent),
      m_speech(container, this, kSpeechRate),
      m_random(container.read(englishRandomSourceProvider).generator()) {
  m_column =
      new PageColumn({.width = PageColumn::Width::wide, .spacing = AppSpace::l, .name = "englishLevelTest"});
  AppPageScaffold::fill(this, container, BiText("English Level Test", "English लेवल टेस्ट"), m_column);
  m_leave = new PageLeaveWatch(this, [this] {
    m_pause.cancel();
    m_speech.stop();
  });
  // The order must be shuffled before the first render, because _questionView() lays out its rows
  // from m_optionOrder.
  _shuffleOptions();
  _render();
}

EnglishLevelTestPage::~EnglishLevelTestPage() {
  // The pending pause calls back into this page, so it must not fire once the page is being
  // destroyed.
  m_pause.cancel();
  m_speech.stop();
}

void EnglishLevelTestPage::_render() {
  LayoutTools::clearLater(m_column->column());
  // These lists and the bar point to widgets of the view just cleared. The result view does not
  // fill them again, so after the test they stay empty and null.
  m_optionButtons.clear();
  m_speakerButtons.clear();
  m_bar = nullptr;
  m_column->add(m_finished ? _resultView() : _questionView());
  m_column->addStretch();
}

QWidget* EnglishLevelTestPage::_questionView() {
  const LevelTestQuestion& q =
      levelTestStages().at(static_cast<size_t>(m_stage)).at(static_cast<size_t>(m_question));
  const int total = totalQuestions();
  // Counts the questions already behind the student. The third question of the second stage gives
  // k = 3 + 2 = 5, shown as question 6 of 15 with the bar at 5/15.
  const int k = questionsBefore(m_stage) + m_question;

  auto* view = new QWidget;
  auto* column = new QVBoxLayout(view);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(AppSpace::s);
  m_bar = new ProgressLine(AppColors::outlineVariant, AppColors::primary, AppSpace::s);
  m_bar->setFraction(static_cast<qreal>(k) / total);
  column->addWidget(m_bar);
  const QString place = QString::number(k + 1);
  const QString count = QString::number(total);
  column->addWidget(
      new AppText(BiText(QStringLiteral("Question ") + place + QStringLiteral(" of ") + count,
                         QStringLiteral("प्रश्न ") + place + QStringLiteral(" / ") + count),
                  {.role = AppType::label, .color = AppColors::secondaryText, .name = "testPlace"}));
  column->addSpacing(AppSpace::s);

  auto* content = new QWidget;
  auto* rows = new QVBoxLayout(content);
  rows->setContentsMargins(0, 0, 0, 0);
  rows->setSpacing(AppSpace::s);
  rows->addWidget(new AppText(q.prompt, {.role = AppType::title, .name = "testPrompt"}));
  for (const int position : m_optionOrder) {
    const QString option = q.options.at(static_cast<size_t>(position));
    auto* row = new QHBoxLayout;
    row->setSpacing(AppSpace::s);
    auto* choice = new AnswerChoice(option);
    // The tap passes the option's place in the question, not its row on the page, so it can be
    // compared with `right` whatever the shuffle.
    choice->setAction([this, position] { _answer(position); });
    auto* speaker = new IconButton(AppIcons::volumeUp, BiText("Listen", "सुनें"),
                                   [this, option] { _speak(option); }, {.color = AppColors::primary});
    row->addWidget(choice, 1);
    row->addWidget(speaker, 0, Qt::AlignVCenter);
    rows->addLayout(row);
    m_optionButtons.append(choice);
    m_speakerButtons.append(speaker);
  }
  column->addWidget(
      new BrandSection(BiText("Tap the right answer", "सही जवाब पर टैप करें"), AppIcons::quiz, content));
  _markOptions();
  return view;
}

QWidget* EnglishLevelTestPage::_resultView() {
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(AppSpace::m);
  const Qt::Alignment centred = Qt::AlignHCenter | Qt::AlignVCenter;
  column->addWidget(new AppText(QStringLiteral("🏆"), {.role = AppType::display.sized(48), .align = centred}));
  column->addWidget(new AppText(
      EnglishStudentLevels::label(m_result),
      {.role = AppType::headline, .color = AppColors::primary, .align = centred, .name = "testResultLevel"}));
  column->addWidget(
      new AppText(BiText("Your course will start from this level. You can retake this test anytime.",
                         "आपकी पढ़ाई इसी लेवल से शुरू होगी। यह टेस्ट आप कभी भी दोबारा दे सकते हैं।"),
                  {.role = AppType::bodyLarge, .color = AppColors::secondaryText, .align = centred}));
  auto* start = new AppButton(BiText("Start learning", "पढ़ाई शुरू करें"), [this] { _startLearning(); },
                              {.icon = AppIcons::menuBook});
  start->setObjectName("startLearning");
  column->addWidget(start, 0, Qt::AlignHCenter);
  return new BrandSection(BiText("Your Level", "आपका लेवल"), AppIcons::emojiEvents, content);
}

// Fills in the four positions and mixes them with the page's own generator, whose state runs on
// from question to question. It must run before _render() for each new question.
void EnglishLevelTestPage::_shuffleOptions() {
  m_optionOrder = {0, 1, 2, 3};
  std::shuffle(m_optionOrder.begin(), m_optionOrder.end(), m_random);
}

void EnglishLevelTestPage::_markOptions() {
  const int right =
      levelTestStages().at(static_cast<size_t>(m_stage)).at(static_cast<size_t>(m_question)).right;
  for (int row = 0; row < m_optionButtons.size(); ++row) {
    const int position = m_optionOrder.at(static_cast<size_t>(row));
    AnswerMark mark = AnswerMark::none;
    // Nothing is marked before a choice, which would give the answer away. If option 1 is right
    // and 3 was chosen, 1 is marked right, 3 wrong and the other two stay plain.
    if (m_chosen) {
      if (position == right) {
        mark = AnswerMark::right;
      } else if (*m_chosen == position) {
        mark = AnswerMark::wrong;
      }
    }
    m_optionButtons.at(row)->setMark(mark);
  }
}

void EnglishLevelTestPage::_speak(const QString& text) {
  m_speech.speak(text, false);
}

void EnglishLevelTestPage::_answer(int optionPosition) {
  // Once an option is chosen, further taps are ignored until the next question; a second tap
  // during the pause could otherwise raise the score twice.
  if (m_finished || m_chosen || m_leave->hasLeft()) return;
  m_chosen = optionPosition;
  if (optionPosition ==
      levelTestStages().at(static_cast<size_t>(m_stage)).at(static_cast<size_t>(m_question)).right) {
    ++m_stageScore;
  }
  _markOptions();
  m_pause = kit::Clock::instance().singleShot(std::chrono::milliseconds(kAnswerPauseMs),
                                              [this] { _afterAnswer(); });
}

void EnglishLevelTestPage::_afterAnswer() {
  if (m_leave->hasLeft()) return;
  const auto& stages = levelTestStages();
  const int questions = static_cast<int>(stages.at(static_cast<size_t>(m_stage)).size());
  // The stage goes on to its last question even when its result is already certain.
  if (m_question + 1 < questions) {
    ++m_question;
    m_chosen.reset();
    _shuffleOptions();
    _render();
    return;
  }
  const bool passed = m_stageScore >= kPassMark;
  if (passed && m_stage + 1 < static_cast<int>(stages.size())) {
    ++m_stage;
    m_question = 0;
    // The pass mark counts within one stage, so the score starts again at zero.
    m_stageScore = 0;
    m_chosen.reset();
    _shuffleOptions();
    _render();
    return;
  }
  // The level is the number of stages passed: failing the first stage gives 0 and passing all five
  // gives 5. Both ends lie within the valid positions, so the optional holds a value.
  m_result = *EnglishStudentLevels::atPosition(passed ? m_stage + 1 : m_stage);
  _finish();
}

void EnglishLevelTestPage::_finish() {
  // The streak is touched only if the level was stored. A failure is shown as a message, and the
  // student still gets to see the result.
  std::optional<QString> failure = m_progress.setLevel(m_result);
  if (!failure) failure = m_progress.touchStreak();
  if (failure) AppSnackBar::show(this, *failure, {.background = AppColors::color(AppColors::danger)});
  if (m_leave->hasLeft()) return;
  m_finished = true;
  _render();
}

void EnglishLevelTestPage::_startLearning() {
  // Replaces the finished test on the stack, so going back from the course does not return to it.
  if (auto* router = kit::AppRouter::of(this)) router->replace("/english_course");
}
