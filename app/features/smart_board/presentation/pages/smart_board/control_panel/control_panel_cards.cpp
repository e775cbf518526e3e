/*
 * Builds the classroom cards of the control panel and replaces a card when its data changes. The
 * constructor makes one fixed slot per card, subscribes to the sources and calls the builders; a
 * builder reads the state, makes its card from nothing and puts it in its slot through
 * replaceInner, so the order of the cards stays. What the cards show comes largely from free
 * functions, which map a phase, role, attendance or plan to plain values and touch no widget. Taps
 * go back to the learning flow or open a page through _open.
 */
#include "features/smart_board/presentation/pages/smart_board/control_panel/control_panel_cards.h"

#include "core/attendance/attendance_provider.h"
#include "core/auth/session/auth_session_notifier.h"
#include "core/navigation/app_navigation_drawer.h"
#include "core/routing/presentation/app_screens.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_tokens.h"
#include "core/ui/window_resize_watcher.h"
#include "features/ai_teaching/domain/quiz_results_box.h"
#include "features/ai_teaching/domain/teaching_day_log.h"
#include "features/content/presentation/providers/selected_chapter_notifier.h"
#include "features/learning/presentation/providers/learning_flow_notifier.h"
#include "features/academic_planning/domain/syllabus_notifier.h"
#include "kit/box_store.h"
#include "kit/provider.h"
#include "kit/router.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/app_card.h"
#include "shared/widgets/app_icon_view.h"
#include "shared/widgets/app_text.h"
#include "shared/widgets/brand_paint.h"
#include "shared/widgets/choice_chip.h"
#include "shared/widgets/flow_layout.h"
#include "shared/widgets/progress_line.h"

#include <QFontMetricsF>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <exception>

namespace {

constexpr int kQuickTileHeight = 72;
constexpr int kProgressLabelWidth = 62;
constexpr qreal kCardTint = 0.10;
constexpr qreal kCardTintHover = 0.18;

// The learning-phase card's full-width action: its label beside the icon on a box tinted in `color`.
IconButtonOptions phaseButtonOptions(QRgb color) {
  return {.color = color, .focus = Qt::StrongFocus, .labelShown = true};
}
// Circle diameter, and also the fixed height of PhaseArrow, so that a line between two steps runs
// through the middle of their circles.
constexpr int kStepCircle = 22;

// A card of the column with its title row.
AppCard* panelCard(QWidget* parent) {
  return new AppCard({.elevation = AppCard::Elevation::flat, .padding = {AppSpace::m, AppSpace::m, AppSpace::m, AppSpace::m}},
                     parent);
}

// Returns the row so that a caller can add to its end, as the attendance card does with its tile;
// the title's stretch pushes such a widget to the right edge.
QHBoxLayout* cardTitleRow(AppCard* card, AppIcon icon, const BiText& title, QRgb color) {
  auto* row = new QHBoxLayout;
  row->setSpacing(AppSpace::s);
  row->addWidget(new AppIconView(icon, {.size = 20, .color = color}, card));
  row->addWidget(new AppText(title, {.role = AppType::label.weighted(700), .color = color}, card), 1);
  card->column()->addLayout(row);
  return row;
}

// A step of the phase strip: a circle (a check when done, a dot when active) over its label.
class PhaseStep : public QWidget {
 public:
  PhaseStep(QString label, PhaseStepState state, QWidget* parent) : QWidget(parent), m_label(std::move(label)), m_state(state) {
    setObjectName(QStringLiteral("phaseStep"));
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    // The type follows the display mode, which may follow the window's width: the layout's copy of
    // the size would keep the old type's, and the label would be cut.
    new WindowResizeWatcher(this, [this] {
      updateGeometry();
      update();
    });
  }
  QSize sizeHint() const override {
    // The wider of circle and label decides, with 4 px to spare for the label: a text 30.2 px wide
    // gives 31 + 4 = 35, a text of 12 px gives 22 for the circle. A text 15.3 px high makes the
    // height 22 + 4 + 16 = 42. Rounding up keeps the last letter from being cut.
    const QFontMetricsF metrics(_font());
    return {std::max(kStepCircle, static_cast<int>(std::ceil(metrics.horizontalAdvance(m_label))) + 4),
            kStepCircle + 4 + static_cast<int>(std::ceil(metrics.height()))};
  }
  // The hint is also the least size, so a narrow panel shortens the arrows, not the labels.
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor green = AppColors::color(AppColors::success);
    const QColor blue = AppColors::color(AppColors::primary);
    const QColor grey = AppColors::color(AppColors::outlineVariant);
    const QRectF circle((width() - kStepCircle) / 2.0, 0, kStepCircle, kStepCircle);
    p.setPen(Qt::NoPen);
    // Done goes before active here and at the mark below, so a step that is both, as the quiz
    // after its result, is green with a check.
    p.setBrush(m_state.done ? green : m_state.active ? blue : grey);
    p.drawEllipse(circle);
    const QColor onFill = AppColors::color(AppColors::onDark);
    if (m_state.done) {
      AppIcons::check.paint(p, circle, 16, onFill);
    } else if (m_state.active) {
      p.setBrush(onFill);
      p.drawEllipse(circle.center(), 4, 4);
    }
    p.setFont(_font());
    p.setPen(AppColors::color(m_state.active || m_state.done ? AppColors::onSurface : AppColors::secondaryText));
    // The text starts 2 px under the circle; sizeHint reserves 4 px besides circle and text, so 2
    // px stay free below it.
    p.drawText(QRectF(0, kStepCircle + 2, width(), height() - kStepCircle - 2), Qt::AlignHCenter | Qt::AlignTop, m_label);
  }

 private:
  // Measured in sizeHint and drawn in paintEvent with the same font; if the two differed, the bold
  // label of an active or done step might not fit its width.
  QFont _font() const {
    return AppFonts::font(this, AppType::caption.weighted(m_state.active || m_state.done ? 700 : 500));
  }

  QString m_label;
  PhaseStepState m_state;
};

// The line between two steps: green when done.
class PhaseArrow : public QWidget {
 public:
  PhaseArrow(bool done, QWidget* parent) : QWidget(parent), m_done(done) {
    setFixedHeight(kStepCircle);
    setMinimumWidth(16);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    // At the fixed height of 22 the 2 px line covers 10 to 12, on the circles' middle.
    p.fillRect(QRectF(0, height() / 2.0 - 1, width(), 2),
               AppColors::color(m_done ? AppColors::success : AppColors::outlineVariant));
  }

 private:
  bool m_done;
};

// A quick-action tile, also the auto-class buttons: a tinted box with the icon over a one-line label
// (an emoji and a text for the auto class, as wide as its label).
ChoiceChip* panelTile(std::optional<AppIcon> icon, BiText label, QRgb color, std::function<void()> action,
                      QWidget* parent) {
  const ChoiceChipColors tint = ChoiceChipColors::tinted(color, kCardTint, kCardTintHover, 0, 600);
  ChoiceChip::Options options{.idle = tint,
                              .selected = tint,
                              .icon = icon,
                              .font = AppType::label,
                              .radius = AppRadius::s,
                              .height = 0,
                              .textRoom = AppSpace::s + AppSpace::xxs,
                              .paddingLeft = AppSpace::m,
                              .paddingRight = AppSpace::m};
  // The options above serve a text-only tile. An icon turns it into a stacked tile of fixed
  // height, with caption type and narrower padding, which leaves the label more of the width.
  if (icon) {
    options.iconSize = options.iconSlot = 26;
    options.font = AppType::caption;
    options.height = kQuickTileHeight;
    options.textRoom = 0;
    options.paddingLeft = options.paddingRight = AppSpace::xs;
    options.stacked = true;
  }
  auto* tile = new ChoiceChip(std::move(label), std::move(options), parent);
  // Calling an empty std::function throws, so the action is tested at each tap and a tile without
  // one does nothing.
  QObject::connect(tile, &QAbstractButton::clicked, tile, [action = std::move(action)] {
    if (action) action();
  });
  return tile;
}

// A large number over a small label.
QWidget* attendanceStat(const QString& value, const QString& label, QRgb color, QWidget* parent) {
  auto* stat = new QWidget(parent);
  auto* column = new QVBoxLayout(stat);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(new AppText(BiText(value), {.role = AppType::headline, .color = color, .align = Qt::AlignCenter}, stat));
  column->addWidget(
      new AppText(BiText(label), {.role = AppType::caption, .color = AppColors::secondaryText, .align = Qt::AlignCenter}, stat));
  return stat;
}

// Puts `inner` in `slot` in place of what it held.
void replaceInner(QWidget* slot, QWidget* inner) {
  // The slot must come from cardSlot: the cast takes its QVBoxLayout for granted.
  auto* layout = static_cast<QVBoxLayout*>(slot->layout());
  // takeAt hands the item over to the caller, so the item is deleted here; the widget in it is a
  // separate object and goes later. That delay matters when a button in the old card started the
  // rebuild, as the phase card's button can: its click handler is then still running.
  while (QLayoutItem* item = layout->takeAt(0)) {
    if (QWidget* old = item->widget()) {
      old->hide();
      old->deleteLater();
    }
    delete item;
  }
  // The layout makes the slot the parent of `inner`, which is why the builders can make their
  // cards without one.
  layout->addWidget(inner);
}

QWidget* cardSlot(QWidget* parent, const QString& name) {
  auto* slot = new QWidget(parent);
  slot->setObjectName(name);
  auto* layout = new QVBoxLayout(slot);
  layout->setContentsMargins(0, 0, 0, 0);
  return slot;
}

}  // namespace

// Turns a phase into title, colour, step states, arrows and the card's action. An arrow is done
// when the step before it is: in notebook mode Video is done and Notes is active, so the first
// arrow is green and the second grey.
LearningPhaseLook learningPhaseLook(LearningPhase phase) {
  const PhaseStepState none{};
  const PhaseStepState active{.active = true};
  const PhaseStepState done{.done = true};
  switch (phase) {
    case LearningPhase::videoPlaying:
      return {AppIcons::playArrow, QStringLiteral("Video Playing"), AppColors::primary, active, none, none, false, false,
              PhaseCardAction::skipToNotebook};
    case LearningPhase::notebookMode:
      return {AppIcons::menuBook, QStringLiteral("Notebook Mode"), AppColors::brandSky, done, active, none, true, false,
              PhaseCardAction::skipToQuiz};
    case LearningPhase::quizMode:
      return {AppIcons::quiz, QStringLiteral("Quiz in Progress"), AppAccents::deepPurple, done, done, active, true,
              true, PhaseCardAction::none};
    // Leads to the return below the switch, so the function has a result on every path; there the
    // quiz step is active and done at once.
    case LearningPhase::quizResult: break;
  }
  return {AppIcons::emojiEvents, QStringLiteral("Quiz Completed"), AppColors::success, done, done,
          PhaseStepState{.active = true, .done = true}, true, true, PhaseCardAction::restart};
}

QList<QuickAction> quickActionsFor(UserRole role) {
  QList<QuickAction> actions{
      {AppIcons::edit, BiText("Whiteboard", "व्हाइटबोर्ड"), "/whiteboard"_screen, AppAccents::purple},
      {AppIcons::personCheck, BiText("Attendance", "उपस्थिति"), "/attendance"_screen, AppColors::success},
      {AppIcons::assignment, BiText("Homework", "होमवर्क"), "/homework"_screen, AppColors::warning},
      {AppIcons::timer, BiText("Free Period", "खाली कालांश"), "/empty_period"_screen, AppAccents::teal},
      {AppIcons::speakingHead, BiText("English Lab", "इंग्लिश लैब"), "/english_lab"_screen, AppAccents::pink},
      {AppIcons::star, BiText("Assembly", "प्रार्थना सभा"), "/assembly"_screen, AppColors::brandAccent},
      {AppIcons::schedule, BiText("Today's Timeline", "आज का टाइमलाइन"), "/today_timeline"_screen, AppColors::primary},
      {AppIcons::groups, BiText("Students", "छात्र"), "/students"_screen, AppAccents::indigo}};
  // The eight actions above are offered to every role; these three get the dashboard as a ninth.
  // Whether a page shows on this installation is not settled here but in _buildQuickActions.
  if (role == UserRole::principal || role == UserRole::teacherAdmin || role == UserRole::ngoAdmin)
    actions.append({AppIcons::dashboard, BiText("Dashboard", "डैशबोर्ड"), "/principal"_screen, AppAccents::blueGrey});
  return actions;
}

// Width of one of three tiles in a row, with 16 px taken off each. Over 720 px the row is reckoned
// as 30% of the window, otherwise as all of it: 1280 gives 384 / 3 - 16 = 112, 720 gives 240 - 16
// = 224. At 48 px or less the result is 0 or negative, so the caller has to raise it.
int quickActionTileWidth(int windowWidth) {
  const qreal reference = windowWidth > 720 ? windowWidth * 0.3 : windowWidth;
  return static_cast<int>(std::floor(reference / 3 - 16));
}

AttendanceFigures attendanceFigures(const DailyAttendanceState& state) {
  AttendanceFigures figures;
  figures.present = state.presentCount();
  figures.absent = state.absentCount();
  figures.total = state.total();
  // A total of 0 gives a share of 0 instead of a division by zero; the cast keeps 24 of 30 at 0.8,
  // where integers would give 0.
  figures.fraction = figures.total == 0 ? 0.0 : static_cast<qreal>(figures.present) / figures.total;
  return figures;
}

QString progressPercentText(qreal fraction) {
  // Rounded down, so 99.9% does not read as 100%. The small addend makes up for binary fractions:
  // 0.29 * 100 comes out just under 29 and would otherwise show as 28%.
  return QString::number(static_cast<int>(std::floor(fraction * 100 + 1e-9))) + QLatin1Char('%');
}

QList<ProgressBarRow> progressRows(const QList<ChapterSchedule>& plan, const std::optional<ChapterContent>& taught,
                                   int quizRight, int quizMarked) {
  // Two nested counts from one pass: an entry of the class counts for Chapters, and for Syllabus
  // only if its subject matches too. Ten entries of the class with four completed, five of them in
  // the subject with three completed, give 0.4 and 0.6. With no chapter taught neither filter
  // applies, so both shares cover the whole plan.
  int ofSubject = 0, subjectDone = 0, ofClass = 0, classDone = 0;
  for (const ChapterSchedule& entry : plan) {
    if (taught && entry.className != taught->className) continue;
    ++ofClass;
    classDone += entry.isCompleted ? 1 : 0;
    if (taught && entry.subject != taught->subject) continue;
    ++ofSubject;
    subjectDone += entry.isCompleted ? 1 : 0;
  }
  // An empty plan or a day without quiz answers gives 0, not a division by zero.
  const auto share = [](int part, int whole) { return whole == 0 ? 0.0 : static_cast<qreal>(part) / whole; };
  return {{QStringLiteral("Syllabus"), share(subjectDone, ofSubject)},
          {QStringLiteral("Chapters"), share(classDone, ofClass)},
          {QStringLiteral("Quizzes"), std::clamp(share(quizRight, quizMarked), 0.0, 1.0)}};
}

ControlPanelCards::ControlPanelCards(kit::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container) {
  setObjectName(QStringLiteral("controlPanelCards"));
  m_column = new QVBoxLayout(this);
  m_column->setContentsMargins(0, 0, 0, 0);
  m_column->setSpacing(AppSpace::m);
  m_phaseSlot = cardSlot(this, QStringLiteral("learningPhaseCard"));
  m_autoSlot = cardSlot(this, QStringLiteral("autoPlayCard"));
  m_quickSlot = cardSlot(this, QStringLiteral("quickActionsRow"));
  m_attendanceSlot = cardSlot(this, QStringLiteral("attendanceCard"));
  m_progressSlot = cardSlot(this, QStringLiteral("progressCard"));
  // The order of this list is the order on the panel, and the slots stay put when their cards are
  // rebuilt.
  for (QWidget* slot : {m_phaseSlot, m_autoSlot, m_quickSlot, m_attendanceSlot, m_progressSlot}) m_column->addWidget(slot);

  kit::subscribe(this, &container.read(learningFlowProvider), [this] {
    // The card depends on the phase alone, so a change of the flow's state that keeps the phase
    // does not rebuild it.
    if (m_container.read(learningFlowProvider).state().phase != m_phase) _buildPhase();
  });
  container.listen(currentUserProvider, this, [this] { _buildQuickActions(); });
  // The attendance notifier is made anew with its class, school and roster: follow the provider.
  container.listen(attendanceProvider, this, [this] { _buildAttendance(); });
  container.listen(syllabusProvider, this, [this] { _buildProgress(); });
  kit::subscribe(this, &container.read(selectedChapterProvider), [this] { _buildProgress(); });
  // Without the box the quiz counters are not followed, but the progress card still follows plan
  // and chapter.
  if (kit::Box* quizResults = openQuizResultsBox()) {
    // The day's quiz counters live there among the teaching log's other keys; a rebuild is cheap.
    connect(quizResults, &kit::Box::changed, this, [this] { _buildProgress(); });
  }
  new WindowResizeWatcher(this, [this] {
    // A rebuild is due only when the computed tile width changes: from 1280 to 1281 px it stays
    // 112 and the tiles are kept.
    if (window() && quickActionTileWidth(window()->width()) != m_tileWidth) _buildQuickActions();
  });
  // The slots and subscriptions stand by now. The auto-class card has no source to follow, so this
  // is its only build.
  _buildPhase();
  _buildAutoClass();
  _buildQuickActions();
  _buildAttendance();
  _buildProgress();
}

void ControlPanelCards::_open(const ScreenTarget& route) {
  // Pushed on top of the board, so the board is there to go back to; outside a router the tap does
  // nothing.
  if (kit::AppRouter* router = kit::AppRouter::of(this)) router->push(route);
}

void ControlPanelCards::_buildPhase() {
  m_phase = m_container.read(learningFlowProvider).state().phase;
  const LearningPhaseLook look = learningPhaseLook(m_phase);
  AppCard* card = panelCard(nullptr);
  cardTitleRow(card, look.icon, BiText(look.title), look.color);
  auto* strip = new QHBoxLayout;
  strip->setSpacing(0);
  strip->addWidget(new PhaseStep(QStringLiteral("Video"), look.video, card));
  // The arrows take the spare width and are aligned to the top, beside the circles; centred, they
  // would sit lower because of the labels.
  strip->addWidget(new PhaseArrow(look.arrow1Done, card), 1, Qt::AlignTop);
  strip->addWidget(new PhaseStep(QStringLiteral("Notes"), look.notes, card));
  strip->addWidget(new PhaseArrow(look.arrow2Done, card), 1, Qt::AlignTop);
  strip->addWidget(new PhaseStep(QStringLiteral("Quiz"), look.quiz, card));
  card->column()->addLayout(strip);
  m_phaseButton = nullptr;
  kit::ProviderContainer* container = &m_container;
  // Reads the chapter at the tap, not at the build, since a change of chapter alone does not
  // rebuild this card.
  const auto chapter = [container] { return container->read(selectedChapterProvider).state(); };
  // During the quiz there is no button, and m_phaseButton stays null. The other actions call the
  // learning flow, and a new phase comes back through the subscription, which builds the next
  // card.
  switch (look.action) {
    case PhaseCardAction::none: break;
    case PhaseCardAction::skipToNotebook:
      m_phaseButton = new IconButton(AppIcons::arrowForward, BiText("Skip to Notebook", "नोटबुक पर जाएं"),
                                  [container, chapter] { container->read(learningFlowProvider).videoCompleted(chapter()); }, phaseButtonOptions(AppColors::brandSky), card);
      break;
    case PhaseCardAction::skipToQuiz:
      m_phaseButton = new IconButton(AppIcons::quiz, BiText("Skip to Quiz", "क्विज़ पर जाएं"),
                                  [container, chapter] { container->read(learningFlowProvider).skipToQuiz(chapter()); }, phaseButtonOptions(AppAccents::deepPurple), card);
      break;
    case PhaseCardAction::restart:
      m_phaseButton = new IconButton(AppIcons::replay, BiText("Restart Lesson", "पाठ फिर शुरू करें"),
                                  [container] { container->read(learningFlowProvider).reset(); }, phaseButtonOptions(AppColors::primary), card);
      break;
  }
  if (m_phaseButton) card->add(m_phaseButton);
  replaceInner(m_phaseSlot, card);
}

void ControlPanelCards::_buildAutoClass() {
  m_autoButtons.clear();
  AppCard* card = panelCard(nullptr);
  cardTitleRow(card, AppIcons::sparkle, BiText("Auto Class (Teacher Absent)", "ऑटो क्लास (शिक्षक अनुपस्थित)"),
               AppAccents::deepPurple);
  card->add(new AppText(BiText("If teacher is absent, auto-play educational content during their period.",
                               "शिक्षक अनुपस्थित हो तो उनके कालांश में शैक्षिक सामग्री अपने आप चलेगी।"),
                        {.role = AppType::caption, .color = AppColors::secondaryText}, card));
  // Every topic leads to the free-period page, which has no page yet on some installations.
  if (ScreenEntries::shows("/empty_period"_screen)) {
    struct AutoTopic {
      const char* emoji;
      const char* english;
      const char* hindi;
    };
    const AutoTopic topics[] = {{"🌍", "GK Quiz", "GK क्विज़"},
                                {"➗", "Math", "गणित"},
                                {"🔬", "Science", "विज्ञान"},
                                {"🗣️", "English", "अंग्रेज़ी"},
                                {"🎯", "Career", "करियर"}};
    auto* wrap = new QWidget(card);
    auto* flow = new FlowLayout(wrap, AppSpace::s, AppSpace::s);
    flow->setContentsMargins(0, 0, 0, 0);
    for (const AutoTopic& topic : topics) {
      // The emoji goes before both languages, so the tile has it in either.
      const QString emoji = QString::fromUtf8(topic.emoji) + QLatin1Char(' ');
      auto* button = panelTile(std::nullopt,
                                   BiText(emoji + QString::fromUtf8(topic.english), emoji + QString::fromUtf8(topic.hindi)),
                                   AppAccents::deepPurple, [this] { _open("/empty_period"_screen); }, wrap);
      flow->addWidget(button);
      m_autoButtons.append(button);
    }
    card->add(wrap);
  }
  replaceInner(m_autoSlot, card);
}

void ControlPanelCards::_buildQuickActions() {
  m_tiles.clear();
  m_tileWidth = quickActionTileWidth(window() ? window()->width() : width());
  auto* wrap = new QWidget;
  // Three tiles of the computed width fill a row of the panel: the gaps stay narrow.
  auto* flow = new FlowLayout(wrap, AppSpace::xs, AppSpace::xs);
  flow->setContentsMargins(0, 0, 0, 0);
  for (const QuickAction& action : quickActionsFor(m_container.read(currentUserProvider).role)) {
    // A page that has not landed offers no tile, as in the drawer.
    if (!ScreenEntries::shows(action.route)) continue;
    // The handler needs a copy: the list of actions is a temporary that ends with the loop.
    const ScreenTarget route = action.route;
    auto* tile = panelTile(action.icon, action.label, action.color, [this, route] { _open(route); }, wrap);
    // A very narrow window gives a width of 0 or less, which is raised to 1 px.
    tile->setFixedSize(std::max(m_tileWidth, 1), kQuickTileHeight);
    flow->addWidget(tile);
    m_tiles.append(tile);
  }
  replaceInner(m_quickSlot, wrap);
}

void ControlPanelCards::_buildAttendance() {
  // Starts as a default state, so a failed read still leaves something to count and the card is
  // built either way.
  DailyAttendanceState state;
  try {
    state = m_container.read(attendanceProvider).state();
  } catch (const std::exception&) {
    // An attendance that cannot be read counts as none marked.
  }
  m_attendance = attendanceFigures(state);
  AppCard* card = panelCard(nullptr);
  QHBoxLayout* title = cardTitleRow(card, AppIcons::personCheck, BiText("Attendance"), AppColors::success);
  // The tile is left out where the attendance page is not there to open; the figures show all the
  // same.
  if (ScreenEntries::shows("/attendance"_screen)) {
    auto* mark = panelTile(std::nullopt, BiText(QStringLiteral("Mark →")), AppColors::success,
                               [this] { _open("/attendance"_screen); }, card);
    mark->setObjectName(QStringLiteral("attendanceMark"));
    title->addWidget(mark);
  }
  auto* figures = new QHBoxLayout;
  figures->addWidget(attendanceStat(QString::number(m_attendance.present), QStringLiteral("Present"), AppColors::success, card), 1);
  figures->addWidget(attendanceStat(QString::number(m_attendance.absent), QStringLiteral("Absent"), AppColors::danger, card), 1);
  figures->addWidget(attendanceStat(QString::number(m_attendance.total), QStringLiteral("Total"), AppColors::primary, card), 1);
  card->column()->addLayout(figures);
  auto* bar = new ProgressLine(AppColors::outlineVariant, AppColors::success, 8, card);
  bar->setFraction(m_attendance.fraction);
  card->add(bar);
  replaceInner(m_attendanceSlot, card);
}

void ControlPanelCards::_buildProgress() {
  const TeachingDayLog::Today day = TeachingDayLog::today();
  m_progress = progressRows(m_container.read(syllabusProvider).state().chapters,
                            m_container.read(selectedChapterProvider).state(), day.right, day.total);
  AppCard* card = panelCard(nullptr);
  cardTitleRow(card, AppIcons::insights, BiText("Today's Progress"), AppColors::primary);
  // The theme has no third accent: the quiz bar takes the second one, as the chapters bar.
  const QRgb colors[] = {AppColors::primary, AppColors::secondary, AppColors::secondary};
  // The labels' column is 62 px, or as wide as its widest label where the type is larger (the board,
  // the accessibility mode): a label is never cut, and the bars still start together.
  auto* rows = new QGridLayout;
  rows->setHorizontalSpacing(AppSpace::s);
  rows->setVerticalSpacing(AppSpace::xs);
  rows->setColumnMinimumWidth(0, kProgressLabelWidth);
  // The spare width goes to the bars; labels and percentages take what they need.
  rows->setColumnStretch(1, 1);
  for (int i = 0; i < m_progress.size(); ++i) {
    rows->addWidget(new AppText(BiText(m_progress[i].label),
                                {.role = AppType::caption, .color = AppColors::secondaryText, .wrap = false}, card),
                    i, 0);
    auto* bar = new ProgressLine(AppColors::outlineVariant, colors[i % 3], 8, card);
    bar->setFraction(m_progress[i].fraction);
    rows->addWidget(bar, i, 1, Qt::AlignVCenter);
    rows->addWidget(new AppText(BiText(progressPercentText(m_progress[i].fraction)),
                                {.role = AppType::caption.weighted(700), .color = colors[i % 3], .wrap = false}, card),
                    i, 2);
  }
  card->column()->addLayout(rows);
  replaceInner(m_progressSlot, card);
}
