/*
 * Shows the flow's current question or its result and sends taps back to the flow. Each
 * notification runs _render, which picks one of three outcomes: a result screen, an empty widget,
 * or a question page that is either built anew or updated in place. A tap only calls the notifier;
 * the marks, score and buttons change when the new state comes back through _render. The member
 * pointers belong to the page now shown, and _clear resets them together before another page is
 * built.
 */
#include "features/learning/presentation/widgets/quiz_engine_widget.h"

#include "core/theme/app_icon.h"
#include "core/theme/app_tokens.h"
#include "features/learning/presentation/learning_look.h"
#include "features/learning/domain/display_name.h"
#include "features/learning/presentation/providers/learning_flow_notifier.h"
#include "features/learning/presentation/widgets/learning_view_parts.h"
#include "features/learning/presentation/widgets/quiz_result_screen.h"
#include "kit/notifier.h"
#include "kit/provider.h"
#include "shared/widgets/answer_choice.h"
#include "shared/widgets/app_chip.h"
#include "shared/widgets/app_text.h"
#include "shared/widgets/common_primary_button.h"
#include "shared/widgets/page_column.h"
#include "shared/widgets/section_card.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QProgressBar>
#include <QVBoxLayout>

namespace {

// The marking of option `index` for what the flow holds now.
AnswerMark markOf(int index, const QuizItem& item, std::optional<int> chosen, bool feedback) {
  // Compares an optional with an int: with no answer chosen it is unequal to any index, so no
  // option is marked.
  if (!feedback) return chosen == index ? AnswerMark::chosen : AnswerMark::none;
  // Tested before the chosen option, so a right choice shows as right, and after a wrong choice
  // the right option is marked as well.
  if (index == item.correctIndex) return AnswerMark::right;
  return chosen == index ? AnswerMark::wrong : AnswerMark::none;
}

// Out of view now, freed once the event that led here (a tap on a button of it, perhaps) has ended.
void dropLater(QWidget* widget) {
  // deleteLater alone would leave the old widget visible beside its replacement until the event
  // loop runs.
  widget->hide();
  widget->deleteLater();
}

QString scoreText(int score) {
  return QStringLiteral("Score: ") + QString::number(score);
}

}  // namespace

QuizEngineWidget::QuizEngineWidget(kit::ProviderContainer& container, std::optional<ChapterContent> chapter,
                                   QWidget* parent)
    : QWidget(parent), m_flow(container.read(learningFlowProvider)), m_chapter(std::move(chapter)) {
  // The layout must exist before the first _render, which adds the page to it.
  m_layout = learning_view::column(this, 0);
  kit::subscribe(this, &m_flow, [this] { _render(); });
  _render();
}


QString QuizEngineWidget::progressText(int index, int count) {
  return QStringLiteral("Q %1 of %2").arg(index + 1).arg(count);
}

QString QuizEngineWidget::percentText(int index, int count) {
  // Counts the question on show as done: the third of seven is 3 * 100 / 7 = 42, rounded down, and
  // the last one gives 100. The product is 64 bits wide so that it cannot overflow an int.
  const int percent = count > 0 ? static_cast<int>(static_cast<qint64>(index + 1) * 100 / count) : 0;
  return QString::number(percent) + QStringLiteral("% complete");
}

QString QuizEngineWidget::progressLabel() const {
  // _clear leaves the progress, percent and question texts in place, so m_shown decides whether
  // they still count. The score and type labels go by their chip pointers instead, which _clear
  // does set to null.
  return m_shown == Shown::question ? m_progressText : QString();
}

QString QuizEngineWidget::percentLabel() const {
  return m_shown == Shown::question ? m_percentText : QString();
}

QString QuizEngineWidget::scoreLabel() const {
  return m_score ? m_score->text() : QString();
}

QString QuizEngineWidget::typeLabel() const {
  return m_type ? m_type->text() : QString();
}

QString QuizEngineWidget::questionText() const {
  return m_shown == Shown::question ? m_question : QString();
}

void QuizEngineWidget::_clear() {
  if (m_page) {
    m_layout->removeWidget(m_page);
    dropLater(m_page);
  }
  m_page = nullptr;
  // These point into the page just dropped, so they are forgotten with it; a later update through
  // one of them would reach a widget about to be deleted.
  m_questionPage = nullptr;
  m_explanation = nullptr;
  m_next = nullptr;
  m_pageItems.clear();
  m_pageIndex = -1;
  m_score = nullptr;
  m_progress = nullptr;
  m_type = nullptr;
  m_answers.clear();
  m_feedback = nullptr;
  m_result = nullptr;
  m_shown = Shown::nothing;
}

void QuizEngineWidget::_render() {
  const LearningFlowState& state = m_flow.state();
  // Both parts matter: skipToQuiz keeps the earlier result while the phase is already back at the
  // quiz.
  if (state.phase == LearningPhase::quizResult && state.result) {
    // The screen already shows this result, so it is kept rather than built again on a further
    // notification.
    if (m_result && m_result->result() == *state.result) return;
    _clear();
    m_result = new QuizResultScreen(
        *state.result, [flow = &m_flow] { flow->restartLesson(); }, this);
    m_page = m_result;
    m_layout->addWidget(m_page);
    m_shown = Shown::result;
    return;
  }
  // No item at the current index, as after a reset: the widget goes empty. The checks below and
  // both question methods rely on an item being there.
  if (!state.currentItem()) {
    _clear();
    return;
  }
  // The same question of the same quiz keeps its page, so an answer changes only marks, score and
  // feedback. The items are compared too, because another chapter's quiz may stand at the same
  // index.
  if (m_shown == Shown::question && m_pageIndex == state.currentQuizIndex && m_pageItems == state.quizItems) {
    _updateQuestion(state);
    return;
  }
  _clear();
  _buildQuestion(state);
}

QWidget* QuizEngineWidget::_header(const LearningFlowState& state) {
  const int count = static_cast<int>(state.quizItems.size());
  auto* content = new QWidget;
  QVBoxLayout* column = learning_view::column(content, AppSpace::s);
  if (m_chapter) {
    column->addWidget(new AppText(displayChapterName(*m_chapter),
                                  {.role = AppType::bodyLarge, .color = AppColors::secondaryText}));
  }
  m_progress = new QProgressBar(content);
  // Runs from 0 to the number of questions, with the current one counted: question 2 of 5 fills
  // two fifths.
  m_progress->setRange(0, count);
  m_progress->setValue(state.currentQuizIndex + 1);
  m_progress->setTextVisible(false);
  column->addWidget(m_progress);
  auto* under = new QHBoxLayout;
  // The bar and these texts are set only here. That is enough because a new index leads to a new
  // page.
  m_progressText = progressText(state.currentQuizIndex, count);
  m_percentText = percentText(state.currentQuizIndex, count);
  under->addWidget(new AppText(m_progressText, {.role = AppType::label, .color = AppColors::secondaryText}),
                   1);
  under->addWidget(new AppText(m_percentText, {.role = AppType::label,
                                               .color = AppColors::secondaryText,
                                               .align = Qt::AlignRight | Qt::AlignVCenter}),
                   1);
  column->addLayout(under);
  // Kept in a member because, unlike the rest of the header, the score changes while the page
  // stays.
  m_score = new AppChip(scoreText(state.score()), {.tone = ChipTone::success, .icon = AppIcons::star});
  return new SectionCard({.title = QStringLiteral("🎯  Quiz Time!"),
                          .icon = AppIcons::quiz,
                          .trailing = m_score,
                          .accent = AppColors::color(AppColors::primary),
                          .name = "quizHeader"},
                         content);
}

void QuizEngineWidget::_buildQuestion(const LearningFlowState& state) {
  const QuizItem& item = *state.currentItem();
  const int count = static_cast<int>(state.quizItems.size());
  auto* page =
      new PageColumn({.width = PageColumn::Width::extraWide, .spacing = AppSpace::m, .name = "quizPage"});
  // Two pointers to one widget: m_page is whatever fills the layout, while m_questionPage keeps
  // the column type needed for scrolling and is null on a result.
  m_page = m_questionPage = page;
  page->add(_header(state));
  page->addSpacing(AppSpace::xs);

  auto* badgeRow = new QHBoxLayout;
  badgeRow->setSpacing(AppSpace::s + 2);
  const bool trueFalse = item.type == QuizItemType::trueFalse;
  m_type = new AppChip(trueFalse ? QStringLiteral("True / False") : QStringLiteral("MCQ"),
                       {.accent = trueFalse ? LearningLook::trueFalseQuestion : AppColors::primary});
  badgeRow->addWidget(m_type);
  badgeRow->addWidget(
      new AppText(QStringLiteral("Question %1 of %2").arg(state.currentQuizIndex + 1).arg(count),
                  {.role = AppType::label, .color = AppColors::secondaryText}),
      1);
  page->addLayout(badgeRow);
  m_question = item.question;
  page->add(
      new AppText(m_question, {.role = AppType::headline.sized(22).weighted(700), .name = "quizQuestion"}));
  page->addSpacing(AppSpace::xs);

  if (trueFalse) {
    auto* row = new QHBoxLayout;
    row->setSpacing(AppSpace::l);
    // The position is the answer's index, so "True" must stay first to match a correctIndex of 0.
    // The labels are fixed here and are not taken from item.options.
    for (const char* label : {"True ✓", "False ✗"}) {
      auto* button = new AnswerChoice(QString::fromUtf8(label), {.shape = AnswerChoiceShape::block});
      m_answers << button;
      row->addWidget(button, 1);
    }
    page->addLayout(row);
  } else {
    for (qsizetype i = 0; i < item.options.size(); ++i) {
      // The lead letter follows the index: 0 gives A, 3 gives D.
      m_answers << page->add(new AnswerChoice(item.options[i], {.lead = QString(QChar(char16_t(u'A' + i)))}));
    }
  }
  // An empty holder under the answers. The explanation and the next button come and go inside it
  // without a rebuild of the page.
  auto* feedback = page->add(new QWidget);
  m_feedback = learning_view::column(feedback, AppSpace::m, {0, AppSpace::xs, 0, 0});

  // Remembers what the page was built from; _render compares against these to choose between
  // update and rebuild.
  m_pageItems = state.quizItems;
  m_pageIndex = state.currentQuizIndex;
  m_shown = Shown::question;
  m_layout->addWidget(m_page);
  // The answers have no marks or actions yet; this gives them both, and also the feedback if the
  // state already shows it.
  _updateQuestion(state);
}

// Brings the page in line with the state from either side, so it may run repeatedly: parts that
// are missing are added, and parts no longer wanted are dropped.
void QuizEngineWidget::_updateQuestion(const LearningFlowState& state) {
  const QuizItem& item = *state.currentItem();
  const std::optional<int> chosen = state.currentSelectedAnswer();
  const bool feedback = state.showFeedback;
  for (int i = 0; i < m_answers.size(); ++i) {
    m_answers[i]->setMark(markOf(i, item, chosen, feedback));
    // Once the answer shows it cannot be changed.
    if (feedback) {
      m_answers[i]->setAction(nullptr);
    } else {
      // Captures the flow and the index by value, since `i` changes with the loop and the lambda
      // runs long after it has ended.
      m_answers[i]->setAction([flow = &m_flow, i] { flow->selectAnswer(i); });
    }
  }
  m_score->setText(scoreText(state.score()));

  const bool wantsExplanation = feedback && item.explanation.has_value();
  // Needed when a new quiz starts on this same question: the page is reused, but its old feedback
  // has to go.
  if (!wantsExplanation && m_explanation) {
    dropLater(m_explanation);
    m_explanation = nullptr;
  }
  // Built once and then left alone. The choice cannot change while feedback shows, so the title
  // stays true.
  if (wantsExplanation && !m_explanation) {
    const bool right = chosen == item.correctIndex;
    auto* text = new AppText(*item.explanation, {.role = AppType::bodyLarge.sized(16)});
    m_explanation =
        new SectionCard({.title = right ? QStringLiteral("✅  Correct!") : QStringLiteral("❌  Incorrect"),
                         .icon = right ? AppIcons::checkCircle : AppIcons::cancel,
                         .accent = AppColors::color(right ? AppColors::success : AppColors::danger),
                         .name = "quizExplanation"},
                        text);
    // Position 0 keeps the explanation above the next button, whichever of them is already there.
    m_feedback->insertWidget(0, m_explanation);
  }

  if (!feedback && m_next) {
    dropLater(m_next);
    m_next = nullptr;
  }
  if (feedback && !m_next) {
    // Fixed when the button is made, which is enough because another index brings another page. In
    // a quiz of five the label changes to "Finish Quiz" at index 4.
    const bool last = state.isLastQuestion();
    m_next = new CommonPrimaryButton(
        last ? QStringLiteral("Finish Quiz") : QStringLiteral("Next Question"),
        [flow = &m_flow] { flow->nextQuestion(); },
        {.fullWidth = true, .icon = last ? AppIcons::emojiEvents : AppIcons::arrowForward});
    m_next->setObjectName(QStringLiteral("quizNext"));
    m_feedback->addWidget(m_next);
    // Below the fold on a laptop's screen: bring the way on into view once it is laid out.
    QMetaObject::invokeMethod(
        this,
        [page = QPointer<PageColumn>(m_questionPage), next = QPointer<QWidget>(m_next)] {
          if (page && next) page->ensureWidgetVisible(next, 0, AppSpace::l);
        },
        Qt::QueuedConnection);
  }
}
