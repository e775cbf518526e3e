/*
 * Plays one lesson in three stages: cards read aloud one at a time, a short quiz drawn from those
 * cards, then a score with the streak. The stage lives in m_inQuiz and m_completed, and _render
 * rebuilds the whole column from them, so state is changed first and drawn afterwards. An answer
 * locks the question, marks the options and starts a pause, after which _afterAnswer moves on or
 * records the lesson as done. Leaving the page cancels that pause and stops the voice.
 */
#include "features/english_lab/presentation/lesson_player_page.h"

#include "core/navigation/app_page_scaffold.h"
#include "core/navigation/back_request.h"
#include "core/theme/app_icon.h"
#include "core/theme/app_tokens.h"
#include "features/english_lab/domain/english_random.h"
#include "features/english_lab/presentation/page_leave_watch.h"
#include "kit/provider.h"
#include "shared/widgets/answer_choice.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/app_card.h"
#include "shared/widgets/app_snack_bar.h"
#include "shared/widgets/app_text.h"
#include "shared/widgets/brand_section.h"
#include "shared/widgets/layout_tools.h"
#include "shared/widgets/page_column.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>

namespace {

// Cards are compared by their two texts, not by position, because the quiz works on shuffled
// copies. The hint plays no part.
bool sameCard(const EnglishCourseItem& a, const EnglishCourseItem& b) {
  return a.english == b.english && a.hindi == b.hindi;
}

// Wraps a layout so that it can be added as a widget. The box takes ownership of the layout but
// has no parent itself until the caller adds it somewhere.
QWidget* plainBox(QBoxLayout* layout) {
  auto* box = new QWidget;
  box->setLayout(layout);
  layout->setContentsMargins(0, 0, 0, 0);
  return box;
}

}  // namespace

// The lesson needs at least one card: the first one is drawn and spoken right here, and at()
// throws on an empty vector.
LessonPlayerPage::LessonPlayerPage(kit::ProviderContainer& container, int levelNumber, int lessonPosition,
                                   EnglishLesson lesson, QWidget* parent)
    : QWidget(parent),
      m_levelNumber(levelNumber),
      m_lessonPosition(lessonPosition),
      m_lesson(std::move(lesson)),
      m_speech(container, this, kSpeechRate),
      m_random(container.read(englishRandomSourceProvider).generator()) {
  m_column =
      new PageColumn({.width = PageColumn::Width::wide, .spacing = AppSpace::l, .name = "lessonPlayer"});
  AppPageScaffold::fill(this, container, m_lesson.title(), m_column);
  m_leave = new PageLeaveWatch(this, [this] { _stopOnLeaving(); });
  _render();
  _speakCard();
}

// The pause holds a callback on this page, so it must not fire once the page is gone, even if the
// page is destroyed without being left first.
LessonPlayerPage::~LessonPlayerPage() {
  m_pause.cancel();
  m_speech.stop();
}

// Replaces the current view with a fresh one for the present stage. It is often reached from a
// button inside the view being cleared, while that button's handler is still running.
void LessonPlayerPage::_render() {
  LayoutTools::clearLater(m_column->column());
  // These pointers belong to the view just cleared; _quizView fills the list again.
  m_optionButtons.clear();
  // m_completed is tested first because m_inQuiz stays true after the quiz has ended.
  m_column->add(m_completed ? _completedView() : m_inQuiz ? _quizView() : _cardView());
  m_column->addStretch();
}

QWidget* LessonPlayerPage::_cardView() {
  const int n = static_cast<int>(m_lesson.cards.size());
  const int i = m_cardPosition;
  const EnglishCourseItem& card = m_lesson.cards.at(static_cast<size_t>(i));
  auto* view = new QWidget;
  auto* column = new QVBoxLayout(view);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(AppSpace::l);

  // Positions count from 0 and the label from 1: position 0 in a lesson of 5 cards reads "Card 1
  // of 5".
  const QString place = QString::number(i + 1);
  const QString count = QString::number(n);
  column->addWidget(
      new AppText(BiText(QStringLiteral("Card ") + place + QStringLiteral(" of ") + count +
                             QStringLiteral(" — listen and repeat aloud"),
                         QStringLiteral("कार्ड ") + place + QStringLiteral(" / ") + count +
                             QStringLiteral(" — सुनें और ज़ोर से दोहराएँ")),
                  {.role = AppType::label, .color = AppColors::secondaryText, .name = "cardPlace"}));

  auto* face = new AppCard({.padding = {AppSpace::xxl, AppSpace::xxxl, AppSpace::xxl, AppSpace::xxl}});
  face->column()->setSpacing(AppSpace::m);
  const Qt::Alignment centred = Qt::AlignHCenter | Qt::AlignVCenter;
  face->add(new AppText(card.english,
                        {.role = AppType::display.sized(34), .align = centred, .name = "cardEnglish"}));
  if (card.hint) {
    face->add(new AppText(
        QStringLiteral("🗣 ") + *card.hint,
        {.role = AppType::title, .color = AppColors::secondary, .align = centred, .name = "cardHint"}));
  }
  face->add(new AppText(card.hindi, {.role = AppType::title.weighted(500),
                                     .color = AppColors::secondaryText,
                                     .align = centred,
                                     .name = "cardHindi"}));
  auto* listen = new AppButton(BiText("Listen again", "फिर से सुनें"), [this] { _speakCard(); },
                               {.icon = AppIcons::volumeUp, .variant = AppButtonVariant::outlined});
  listen->setObjectName("listenAgain");
  face->add(listen, 0, Qt::AlignHCenter);
  column->addWidget(face);

  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(AppSpace::m);
  if (i > 0) {
    auto* back = new AppButton(BiText("Back", "पीछे"), [this] { _goToCard(m_cardPosition - 1); },
                               {.icon = AppIcons::arrowBack, .variant = AppButtonVariant::outlined});
    back->setObjectName("cardBack");
    buttons->addWidget(back);
  }
  buttons->addStretch();
  // The last card leads into the quiz instead of a next card; a lesson with a single card offers
  // it at once.
  const bool last = i + 1 >= n;
  auto* next = new AppButton(last ? BiText("Take quiz", "क्विज़ दें") : BiText("Next", "आगे"),
                             [this, last] { last ? _startQuiz() : _goToCard(m_cardPosition + 1); },
                             {.icon = last ? AppIcons::quiz : AppIcons::arrowForward});
  next->setObjectName("cardNext");
  buttons->addWidget(next);
  column->addWidget(plainBox(buttons));
  return view;
}

// Needs _prepareOptions to have run for the current question, since it draws m_options as they
// stand.
QWidget* LessonPlayerPage::_quizView() {
  const EnglishCourseItem& question = m_quizItems.at(static_cast<size_t>(m_quizPosition));
  auto* view = new QWidget;
  auto* column = new QVBoxLayout(view);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(AppSpace::l);
  const QString place = QString::number(m_quizPosition + 1);
  const QString count = QString::number(m_quizItems.size());
  column->addWidget(
      new AppText(BiText(QStringLiteral("Quiz ") + place + QStringLiteral(" of ") + count,
                         QStringLiteral("क्विज़ ") + place + QStringLiteral(" / ") + count),
                  {.role = AppType::label, .color = AppColors::secondaryText, .name = "quizPlace"}));

  auto* content = new QWidget;
  auto* options = new QVBoxLayout(content);
  options->setContentsMargins(0, 0, 0, 0);
  options->setSpacing(AppSpace::s);
  options->addWidget(new AppText(question.hindi, {.role = AppType::title, .name = "quizPrompt"}));
  for (int k = 0; k < static_cast<int>(m_options.size()); ++k) {
    auto* choice = new AnswerChoice(m_options.at(static_cast<size_t>(k)).english);
    // k is the index in m_options and in m_optionButtons alike, so both lists must keep the same
    // order.
    choice->setAction([this, k] { _answerQuiz(k); });
    m_optionButtons.append(choice);
    options->addWidget(choice);
  }
  column->addWidget(
      new BrandSection(BiText("Tap the correct English", "सही English पर टैप करें"), AppIcons::quiz, content));
  _markOptions();
  return view;
}

QWidget* LessonPlayerPage::_completedView() {
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(AppSpace::m);
  const Qt::Alignment centred = Qt::AlignHCenter | Qt::AlignVCenter;
  column->addWidget(new AppText(QStringLiteral("🎉"), {.role = AppType::display.sized(48), .align = centred}));
  const QString c = QString::number(m_correctCount);
  // The total is the number of questions asked, not the number of cards in the lesson.
  const QString n = QString::number(m_quizItems.size());
  column->addWidget(new AppText(BiText(c + QStringLiteral(" of ") + n + QStringLiteral(" correct"),
                                       n + QStringLiteral(" में से ") + c + QStringLiteral(" सही")),
                                {.role = AppType::headline, .align = centred, .name = "lessonScore"}));
  // Read while the view is built, which _afterAnswer does only after calling markLessonDone.
  const QString s = QString::number(m_progress.streakCount());
  column->addWidget(new AppText(BiText(QStringLiteral("🔥 Streak: ") + s + QStringLiteral(" days"),
                                       QStringLiteral("🔥 लगन: ") + s + QStringLiteral(" दिन")),
                                {.role = AppType::bodyLarge,
                                 .color = AppColors::warningInk,
                                 .align = centred,
                                 .name = "lessonStreak"}));
  auto* done = new AppButton(BiText("Continue", "आगे बढ़ें"), [this] { _close(); }, {.icon = AppIcons::check});
  done->setObjectName("lessonContinue");
  column->addWidget(done, 0, Qt::AlignHCenter);
  return new BrandSection(BiText("Lesson complete!", "पाठ पूरा हुआ!"), AppIcons::emojiEvents, content);
}

// A position outside the lesson is ignored, leaving the card and the voice as they are.
void LessonPlayerPage::_goToCard(int position) {
  if (position < 0 || position >= static_cast<int>(m_lesson.cards.size())) return;
  m_cardPosition = position;
  _render();
  _speakCard();
}

void LessonPlayerPage::_speakCard() {
  _speak(m_lesson.cards.at(static_cast<size_t>(m_cardPosition)).english);
}

void LessonPlayerPage::_speak(const QString& text) {
  // Interrupting keeps the voice on the card in view when the student flips quickly.
  m_speech.speak(text, true);
}

// Shuffles a copy, so the lesson's own card order stays intact, and keeps the first three as
// questions. A lesson of 8 cards asks 3, a lesson of 2 asks both.
void LessonPlayerPage::_startQuiz() {
  std::vector<EnglishCourseItem> cards = m_lesson.cards;
  std::shuffle(cards.begin(), cards.end(), m_random);
  cards.resize(std::min<size_t>(3, cards.size()));
  m_quizItems = std::move(cards);
  m_quizPosition = 0;
  m_correctCount = 0;
  _prepareOptions();
  m_inQuiz = true;
  // The last card may still be being read aloud, and the quiz itself speaks nothing that would
  // interrupt it.
  m_speech.stop();
  _render();
}

// Builds the choices for the current question: up to three other cards plus the right one. With 8
// distinct cards there are 4 options, with 2 there are 2.
void LessonPlayerPage::_prepareOptions() {
  const EnglishCourseItem& question = m_quizItems.at(static_cast<size_t>(m_quizPosition));
  std::vector<EnglishCourseItem> others;
  for (const EnglishCourseItem& card : m_lesson.cards) {
    if (!sameCard(card, question)) others.push_back(card);
  }
  std::shuffle(others.begin(), others.end(), m_random);
  // The minimum matters because resize would otherwise pad a short list with blank cards.
  others.resize(std::min<size_t>(3, others.size()));
  others.push_back(question);
  // The question was appended last, so without this second shuffle the right answer would always
  // be at the bottom.
  std::shuffle(others.begin(), others.end(), m_random);
  m_options = std::move(others);
  // An empty choice is what lets _answerQuiz accept a tap for the new question.
  m_chosen.reset();
}

// Leaves the options unmarked until one is chosen. After that the right one is marked even if
// another was tapped: with the answer at 2 and a tap on 0, option 0 becomes wrong, 2 right and the
// rest stay plain.
void LessonPlayerPage::_markOptions() {
  const EnglishCourseItem& question = m_quizItems.at(static_cast<size_t>(m_quizPosition));
  for (int k = 0; k < m_optionButtons.size(); ++k) {
    AnswerMark mark = AnswerMark::none;
    if (m_chosen) {
      if (sameCard(m_options.at(static_cast<size_t>(k)), question)) {
        mark = AnswerMark::right;
      } else if (*m_chosen == k) {
        mark = AnswerMark::wrong;
      }
    }
    m_optionButtons.at(k)->setMark(mark);
  }
}

void LessonPlayerPage::_answerQuiz(int optionPosition) {
  // Only the first tap on a question counts; later ones during the pause would otherwise raise the
  // score again or restart the timer.
  if (!m_inQuiz || m_completed || m_chosen || m_leave->hasLeft()) return;
  if (optionPosition < 0 || optionPosition >= static_cast<int>(m_options.size())) return;
  m_chosen = optionPosition;
  if (sameCard(m_options.at(static_cast<size_t>(optionPosition)),
               m_quizItems.at(static_cast<size_t>(m_quizPosition)))) {
    ++m_correctCount;
  }
  _markOptions();
  // The marks stay visible for this long before the next view replaces them. The handle is kept so
  // that leaving can cancel the wait.
  m_pause = kit::Clock::instance().singleShot(std::chrono::milliseconds(kAnswerPauseMs),
                                              [this] { _afterAnswer(); });
}

void LessonPlayerPage::_afterAnswer() {
  if (m_leave->hasLeft()) return;
  // With 3 questions, positions 0 and 1 move on to the next one, and position 2 falls through to
  // finish the lesson.
  if (m_quizPosition + 1 < static_cast<int>(m_quizItems.size())) {
    ++m_quizPosition;
    _prepareOptions();
    _render();
    return;
  }
  // A returned text means failure. It is shown to the student, but the score view still follows.
  if (const std::optional<QString> failure = m_progress.markLessonDone(m_levelNumber, m_lessonPosition)) {
    AppSnackBar::show(this, *failure, {.background = AppColors::color(AppColors::danger)});
  }
  if (m_leave->hasLeft()) return;
  m_completed = true;
  _render();
}

// Silences the page before asking to go back, without waiting for the leave watch to notice.
void LessonPlayerPage::_close() {
  _stopOnLeaving();
  requestBack(this);
}

void LessonPlayerPage::_stopOnLeaving() {
  m_pause.cancel();
  m_speech.stop();
}
