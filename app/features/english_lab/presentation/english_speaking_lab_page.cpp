/*
 * Shows the speaking lab as a view over the state of m_lab: chips choose a mode, and below them
 * appears the phrasebook, the grammar tips or the conversation with its input bar. Taps and typed
 * text go to m_lab, whose changes come back through one subscription to _render(), which brings
 * the chips, body, messages, progress line and microphone in line with the state. The course card
 * is the exception: it reads the stored progress and is rebuilt when the page returns to the top
 * of the router's stack.
 */
#include "features/english_lab/presentation/english_speaking_lab_page.h"

#include "core/navigation/app_page_scaffold.h"
#include "core/theme/app_icon.h"
#include "core/theme/app_tokens.h"
#include "features/english_lab/presentation/english_lab_look.h"
#include "features/english_lab/data/english_progress_service.h"
#include "features/english_lab/domain/english_phrasebook.h"
#include "features/english_lab/presentation/providers/english_lab_notifier.h"
#include "kit/provider.h"
#include "kit/router.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/app_card.h"
#include "shared/widgets/app_divider.h"
#include "shared/widgets/app_list_tile.h"
#include "shared/widgets/app_text.h"
#include "shared/widgets/choice_chip.h"
#include "shared/widgets/folding_card.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/page_column.h"
#include "shared/widgets/progress_line.h"
#include "shared/widgets/text_field.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

namespace {

using SpeakFn = std::function<void(const QString&)>;

// Gives the ending of a mode chip's object name, such as labMode_grammar. The switch has no
// default, so a compiler can warn about a mode added to the enum and forgotten here.
QString modeName(EnglishLabMode mode) {
  switch (mode) {
    case EnglishLabMode::practice: return QStringLiteral("practice");
    case EnglishLabMode::hindiToEnglish: return QStringLiteral("hindiToEnglish");
    case EnglishLabMode::englishToHindi: return QStringLiteral("englishToHindi");
    case EnglishLabMode::rolePlay: return QStringLiteral("rolePlay");
    case EnglishLabMode::phrasebook: return QStringLiteral("phrasebook");
    case EnglishLabMode::grammar: return QStringLiteral("grammar");
  }
  return {};
}

// The mode chips in the page's order, with their labels (only the two reference views translate).
struct ModeEntry {
  EnglishLabMode mode;
  BiText label;
};

QList<ModeEntry> modeEntries() {
  using enum EnglishLabMode;
  return {{phrasebook, BiText("Phrasebook", "वाक्यांश")},
          {grammar, BiText("Grammar", "व्याकरण")},
          {practice, BiText(QStringLiteral("Practice"))},
          {hindiToEnglish, BiText(QStringLiteral("Hindi→English"))},
          {englishToHindi, BiText(QStringLiteral("English→Hindi"))},
          {rolePlay, BiText(QStringLiteral("Role Play"))}};
}

// A row of widgets that scrolls sideways when it is wider than the page.
QScrollArea* sidewaysRow(QWidget* row, const QString& name) {
  auto* scroll = new QScrollArea;
  scroll->setObjectName(name);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  scroll->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  scroll->viewport()->setAutoFillBackground(false);
  row->setAutoFillBackground(false);
  scroll->setWidget(row);
  // The height has room for the row and its scroll bar together, so the bar does not cover the
  // chips when it appears. It is measured once, from the row's size hint, so the row must be
  // filled before this call.
  scroll->setFixedHeight(row->sizeHint().height() + scroll->horizontalScrollBar()->sizeHint().height());
  return scroll;
}

QWidget* chipStrip(const QList<ChoiceChip*>& chips) {
  auto* row = new QWidget;
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(AppSpace::s);
  for (ChoiceChip* chip : chips) layout->addWidget(chip);
  // The stretch takes up the spare width, so the chips keep their own size and stay at the left.
  layout->addStretch(1);
  return row;
}

// A vertical list in a scroll area without frame, for the reference views.
QScrollArea* scrollingList(QWidget* content, const QString& name) {
  auto* scroll = new QScrollArea;
  scroll->setObjectName(name);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->viewport()->setAutoFillBackground(false);
  content->setAutoFillBackground(false);
  scroll->setWidget(content);
  return scroll;
}

// The button keeps its own copies of the text and the function, so it does not depend on the
// caller's variables after it is made.
IconButton* speakerButton(const QString& english, const SpeakFn& speak, const QString& name) {
  return new IconButton(AppIcons::volumeUp, BiText("Listen", "सुनें"), [english, speak] { speak(english); },
                        {.color = AppColors::primary, .iconSize = 20, .boxSize = 36, .name = name});
}

// One message of the conversation: the student's at the right on the deep blue, the coach's at the left
// on white with its feedback line and a speaker. At most 80% of the window wide, else as its text needs.
class LabMessageBubble final : public QWidget {
 public:
  LabMessageBubble(const EnglishLabMessage& message, const SpeakFn& speak, QWidget* parent = nullptr)
      : QWidget(parent) {
    setObjectName(message.isStudent ? QStringLiteral("labStudentBubble") : QStringLiteral("labCoachBubble"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(AppSpace::xs);
    m_card = new AppCard({.elevation = AppCard::Elevation::flat,
                          .radius = AppRadius::m,
                          .border = !message.isStudent,
                          .fill = message.isStudent ? EnglishLabLook::studentBubble : EnglishLabLook::coachBubble,
                          .borderColor = EnglishLabLook::coachBubbleEdge,
                          .padding = {AppSpace::m, AppSpace::s, AppSpace::m, AppSpace::s}});
    m_card->column()->setSpacing(AppSpace::xs);
    // Each text is also kept in m_texts, because _fit() measures them all to find the card's
    // width.
    m_texts.append(m_card->add(
        new AppText(message.text, {.role = AppType::bodyLarge,
                                   .color = message.isStudent ? AppColors::onDark : AppColors::onSurface,
                                   .selectable = true,
                                   .name = QStringLiteral("labMessageText")})));
    if (message.feedback) {
      m_texts.append(m_card->add(
          new AppText(QStringLiteral("💡 ") + *message.feedback, {.role = AppType::body,
                                                                 .color = EnglishLabLook::feedback,
                                                                 .selectable = true,
                                                                 .name = QStringLiteral("labFeedback")})));
    }
    if (message.isStudent) {
      // The stretch decides the side: placed before the card it pushes the student's message to
      // the right, placed after it, below, it leaves the coach's at the left.
      row->addStretch(1);
      row->addWidget(m_card);
    } else {
      row->addWidget(m_card);
      row->addWidget(speakerButton(message.text, speak, QStringLiteral("labSpeakMessage")), 0,
                     Qt::AlignBottom);
      row->addStretch(1);
    }
  }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    QWidget::resizeEvent(event);
    _fit();
  }
  // The width depends on the window, and while the bubble is being built it has no parent and is
  // its own window. It is therefore fitted again when shown.
  void showEvent(QShowEvent* event) override {
    QWidget::showEvent(event);
    _fit();
  }

 private:
  // Makes the card as wide as its longest line would be without wrapping, up to a limit beyond
  // which the text wraps. The labels alone would not give this width, since wrapping text has no
  // single natural width.
  void _fit() {
    int longest = 0;
    for (AppText* text : std::as_const(m_texts)) {
      const QFontMetrics metrics(text->font());
      // Texts may hold line breaks, so each line is measured by itself; the widest one across
      // message and feedback counts.
      for (const QString& line : text->text().split(QLatin1Char('\n')))
        longest = std::max(longest, metrics.horizontalAdvance(line));
    }
    const QMargins room = m_card->contentsMargins() + m_card->column()->contentsMargins();
    // The limit is four fifths of the window or the bubble's own width, whichever is smaller. In a
    // window of 1000 with a bubble of 900 it is 800; a line of 300 with margins of 24 gives a card
    // of 300 + 24 + 2 = 326.
    const int widest = std::min(window()->width() * 4 / 5, width());
    m_card->setFixedWidth(std::max(0, std::min(longest + room.left() + room.right() + 2, widest)));
  }

  AppCard* m_card;
  QList<AppText*> m_texts;
};

// The offline phrasebook: a chip per category (the first chosen when the view is made) and the chosen
// category's phrases, each with a speaker for its English.
class PhrasebookView final : public QWidget {
 public:
  explicit PhrasebookView(SpeakFn speak) : m_speak(std::move(speak)) {
    setObjectName(QStringLiteral("labPhrasebook"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(AppSpace::s);
    const std::vector<PhraseCategory>& categories = phrasebook();
    for (size_t i = 0; i < categories.size(); ++i) {
      auto* chip = new ChoiceChip(BiText(categories[i].name, categories[i].nameHindi),
                                  {.name = QStringLiteral("labCategory_%1").arg(i)});
      // The index is captured by value, since the loop variable is gone when the chip is clicked.
      // It is the category's position in phrasebook(), which _select() uses for both the chips and
      // the phrases.
      connect(chip, &QAbstractButton::clicked, this, [this, i] { _select(static_cast<int>(i)); });
      m_chips.append(chip);
    }
    column->addWidget(sidewaysRow(chipStrip(m_chips), QStringLiteral("labCategoryRow")));
    m_list = new QWidget;
    m_rows = new QVBoxLayout(m_list);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(0);
    auto* card = new AppCard({.elevation = AppCard::Elevation::flat,
                              .padding = {AppSpace::m, AppSpace::xs, AppSpace::m, AppSpace::xs}});
    card->add(m_list);
    // The holder's stretch takes the spare height, so the card of a short category stays as tall
    // as its rows instead of filling the view.
    auto* holder = new QWidget;
    auto* holderColumn = new QVBoxLayout(holder);
    holderColumn->setContentsMargins(0, 0, 0, 0);
    holderColumn->addWidget(card);
    holderColumn->addStretch(1);
    column->addWidget(scrollingList(holder, QStringLiteral("labPhraseScroll")), 1);
    // This has to come last, as it needs the chips and the row layout. It also relies on the
    // phrasebook having at least one category, because at() would throw on an empty one.
    _select(0);
  }

 private:
  // Shows one category: selects its chip, deletes the rows of the previous one and builds new rows
  // from the phrasebook.
  void _select(int index) {
    for (int i = 0; i < m_chips.size(); ++i) m_chips.at(i)->setSelected(i == index);
    // Only the category chips above the rows start this, so the rows can go at once.
    while (QLayoutItem* item = m_rows->takeAt(0)) {
      // A layout item does not own its widget, so deleting the item alone would leave the old row
      // visible in the list.
      delete item->widget();
      delete item;
    }
    const PhraseCategory& category = phrasebook().at(static_cast<size_t>(index));
    for (size_t i = 0; i < category.phrases.size(); ++i) {
      const Phrase& phrase = category.phrases[i];
      // A divider goes before each row but the first, so five phrases get four dividers and none
      // at the edges.
      if (i > 0) m_rows->addWidget(new AppDivider);
      auto* row = new QWidget;
      row->setObjectName(QStringLiteral("labPhrase_%1").arg(i));
      auto* line = new QHBoxLayout(row);
      line->setContentsMargins(0, AppSpace::s, 0, AppSpace::s);
      line->setSpacing(AppSpace::m);
      auto* texts = new QVBoxLayout;
      texts->setSpacing(AppSpace::xxs);
      texts->addWidget(
          new AppText(phrase.english, {.role = AppType::title, .name = QStringLiteral("labPhraseEnglish")}));
      texts->addWidget(new AppText(phrase.hindi, {.role = AppType::body,
                                                  .color = AppColors::secondaryText,
                                                  .name = QStringLiteral("labPhraseHindi")}));
      line->addLayout(texts, 1);
      line->addWidget(speakerButton(phrase.english, m_speak, QStringLiteral("labSpeakPhrase")), 0,
                      Qt::AlignVCenter);
      m_rows->addWidget(row);
    }
  }

  SpeakFn m_speak;
  QList<ChoiceChip*> m_chips;
  QWidget* m_list = nullptr;
  QVBoxLayout* m_rows = nullptr;
};

// The eight grammar tips, one folding card each, closed at first.
class GrammarView final : public QWidget {
 public:
  // Builds all the tips at once. The speak function is needed only during construction, because
  // every speaker button takes its own copy.
  explicit GrammarView(const SpeakFn& speak) {
    setObjectName(QStringLiteral("labGrammar"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(AppSpace::s);
    const std::vector<GrammarTip>& tips = grammarTips();
    for (size_t i = 0; i < tips.size(); ++i) {
      const GrammarTip& tip = tips[i];
      auto* body = new QWidget;
      auto* lines = new QVBoxLayout(body);
      lines->setContentsMargins(AppSpace::xs, 0, AppSpace::xs, AppSpace::s);
      lines->setSpacing(AppSpace::xs);
      lines->addWidget(new AppText(
          tip.explanation, {.role = AppType::bodyLarge, .name = QStringLiteral("labTipExplanation")}));
      for (const QString& example : tip.examples) {
        auto* row = new QHBoxLayout;
        row->setSpacing(AppSpace::s);
        // The bullet belongs to the shown text only; the speaker below gets the bare example, so
        // the sign is not sent to the speech.
        row->addWidget(new AppText(QStringLiteral("• ") + example, {.role = AppType::bodyLarge,
                                                                    .color = AppColors::primaryInk,
                                                                    .name = QStringLiteral("labTipExample")}),
                       1);
        row->addWidget(speakerButton(example, speak, QStringLiteral("labSpeakExample")), 0, Qt::AlignVCenter);
        lines->addLayout(row);
      }
      // The title stays visible as the card's heading, and the body with explanation and examples
      // is handed to the card to fold.
      column->addWidget(new FoldingCard(tip.title, body, QStringLiteral("labTip_%1").arg(i)));
    }
    column->addStretch(1);
    outer->addWidget(scrollingList(content, QStringLiteral("labGrammarScroll")));
  }
};

}  // namespace

// Builds the page from top to bottom: day card, course card, mode chips, scenario chips, body,
// loading line and input bar. The widgets are made once and kept; _render() later changes only
// their look and visibility, so they must all exist before it runs.
EnglishSpeakingLabPage::EnglishSpeakingLabPage(kit::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container), m_lab(container.read(englishLabProvider)) {
  auto* body = new QWidget;
  auto* centre = new QHBoxLayout(body);
  centre->setContentsMargins(AppSpace::l, AppSpace::m, AppSpace::l, AppSpace::m);
  auto* columnWidget = new QWidget;
  columnWidget->setMaximumWidth(PageColumn::maxWidth(PageColumn::Width::extraWide));
  centre->addWidget(columnWidget, 1);
  m_top = new QVBoxLayout(columnWidget);
  m_top->setContentsMargins(0, 0, 0, 0);
  m_top->setSpacing(AppSpace::s);

  m_top->addWidget(_dayCard());
  // An empty holder keeps the course card's place in the column, so that rebuildCourseCard() can
  // swap the card without knowing its position among the other widgets.
  m_courseSlot = new QWidget;
  auto* courseLayout = new QVBoxLayout(m_courseSlot);
  courseLayout->setContentsMargins(0, 0, 0, 0);
  m_top->addWidget(m_courseSlot);
  rebuildCourseCard();

  for (const ModeEntry& entry : modeEntries()) {
    auto* chip = new ChoiceChip(entry.label, {.name = QStringLiteral("labMode_") + modeName(entry.mode)});
    // The chip carries its mode's value, so _render() and modeChip() can match it whatever its
    // place in the row.
    chip->setProperty("labMode", static_cast<int>(entry.mode));
    connect(chip, &QAbstractButton::clicked, this, [this, mode = entry.mode] { m_lab.setMode(mode); });
    m_modeChips.append(chip);
  }
  m_top->addWidget(sidewaysRow(chipStrip(m_modeChips), QStringLiteral("labModeRow")));

  // Scenario chips carry no such value: _render() and scenarioChip() use the enum value as the
  // index into this list. RolePlayScenarios::all() must therefore give the scenarios in enum
  // order, starting at 0.
  for (const RolePlayScenario scenario : RolePlayScenarios::all()) {
    auto* chip = new ChoiceChip(RolePlayScenarios::label(scenario),
                                {.name = QStringLiteral("labScenario_%1").arg(static_cast<int>(scenario))});
    connect(chip, &QAbstractButton::clicked, this, [this, scenario] { m_lab.setScenario(scenario); });
    m_scenarioChips.append(chip);
  }
  m_scenarioRow = sidewaysRow(chipStrip(m_scenarioChips), QStringLiteral("labScenarioRow"));
  m_top->addWidget(m_scenarioRow);

  auto* bodies = new QWidget;
  m_bodies = new QStackedLayout(bodies);
  m_conversation = new QScrollArea;
  m_conversation->setObjectName(QStringLiteral("labConversation"));
  m_conversation->setFrameShape(QFrame::NoFrame);
  m_conversation->setWidgetResizable(true);
  m_conversation->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  m_conversation->viewport()->setAutoFillBackground(false);
  auto* messages = new QWidget;
  messages->setAutoFillBackground(false);
  m_bubbles = new QVBoxLayout(messages);
  m_bubbles->setContentsMargins(0, 0, AppSpace::s, 0);
  m_bubbles->setSpacing(AppSpace::s);
  // This stretch stays the last item of the layout. It keeps a short conversation at the top, and
  // _renderConversation() counts on it when it inserts or removes bubbles.
  m_bubbles->addStretch(1);
  m_conversation->setWidget(messages);
  // A new message scrolls into view once it is laid out.
  connect(m_conversation->verticalScrollBar(), &QScrollBar::rangeChanged, this,
          [this](int, int maximum) { m_conversation->verticalScrollBar()->setValue(maximum); });
  m_bodies->addWidget(m_conversation);
  // The stretch factor gives the body the height the other rows leave over, including that of the
  // input bar when it is hidden.
  m_top->addWidget(bodies, 1);

  m_loading = new ProgressLine(AppColors::outlineVariant, AppColors::primary, AppSpace::xs);
  m_loading->setObjectName(QStringLiteral("labLoading"));
  m_top->addWidget(m_loading);

  m_inputBar = new QWidget;
  m_inputBar->setObjectName(QStringLiteral("labInputBar"));
  auto* bar = new QHBoxLayout(m_inputBar);
  bar->setContentsMargins(0, 0, 0, 0);
  bar->setSpacing(AppSpace::s);
  m_mic = new IconButton(AppIcons::micNone, BiText("Speak", "बोलें"),
                         [this] {
                           // The state is read at the tap, so the same button starts or stops
                           // listening. Its look is not changed here but by _render(), once the
                           // state reports the change.
                           if (m_lab.state().isListening)
                             m_lab.stopListening();
                           else
                             m_lab.startListening();
                         },
                         {.color = EnglishLabLook::micIdle,
                          .outline = AppColors::outlineVariant,
                          .iconSize = 24,
                          .boxSize = 44,
                          .name = QStringLiteral("labMic")});
  bar->addWidget(m_mic, 0, Qt::AlignVCenter);
  m_input = new TextField(
      {.hint = BiText("Type or use mic...", "टाइप करें या माइक"), .name = QStringLiteral("labInput")});
  // The return key and the send button share _sendTyped(), so both clear the field and send in the
  // same way.
  connect(m_input->edit(), &QLineEdit::returnPressed, this, &EnglishSpeakingLabPage::_sendTyped);
  bar->addWidget(m_input, 1, Qt::AlignVCenter);
  bar->addWidget(new IconButton(AppIcons::send, BiText("Send", "भेजें"), [this] { _sendTyped(); },
                                {.color = AppColors::onDark,
                                 .fill = AppColors::primary,
                                 .hover = IconButtonHover::lighten,
                                 .iconSize = 22,
                                 .boxSize = 44,
                                 .name = QStringLiteral("labSend")}),
                 0, Qt::AlignVCenter);
  m_top->addWidget(m_inputBar);

  AppPageScaffold::fill(this, m_container, BiText("English Speaking Lab", "अंग्रेज़ी लैब"), body);
  kit::subscribe(this, &m_lab, [this] { _render(); });
  // Applies the present state once, as the widgets built above do not yet show the mode, the
  // scenario or earlier messages.
  _render();
}

QWidget* EnglishSpeakingLabPage::_dayCard() {
  // Copied once while the page is built. _render() does not touch this card, so a later change of
  // the daily entry in the state does not show on an open page.
  const DailyEnglish daily = m_lab.state().daily;
  auto* card = new AppCard({.elevation = AppCard::Elevation::flat,
                            .padding = {AppSpace::l, AppSpace::m, AppSpace::l, AppSpace::m},
                            .name = QStringLiteral("labDayCard")});
  auto* row = new QHBoxLayout;
  row->setSpacing(AppSpace::m);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(AppSpace::xxs);
  texts->addWidget(new AppText(
      QStringLiteral("Word & Sentence of the Day"),
      {.role = AppType::label, .color = AppColors::secondaryText, .name = QStringLiteral("labDayHeading")}));
  texts->addWidget(new AppText(
      daily.word + QStringLiteral(" — ") + daily.hindi,
      {.role = AppType::title, .color = AppColors::primaryInk, .name = QStringLiteral("labDayWord")}));
  texts->addWidget(
      new AppText(daily.example, {.role = AppType::bodyLarge, .name = QStringLiteral("labDayExample")}));
  texts->addWidget(new AppText(daily.exampleHindi, {.role = AppType::body,
                                                    .color = AppColors::secondaryText,
                                                    .name = QStringLiteral("labDayExampleHindi")}));
  row->addLayout(texts, 1);
  // The button keeps its own copy of the example, since `daily` ends with this method.
  auto* listen =
      new AppButton(QStringLiteral("Listen"), [this, example = daily.example] { m_lab.speak(example); },
                    {.icon = AppIcons::volumeUp, .variant = AppButtonVariant::outlined});
  listen->setObjectName(QStringLiteral("labDayListen"));
  row->addWidget(listen, 0, Qt::AlignVCenter);
  card->column()->addLayout(row);
  return card;
}

// Replaces the course card with one built from the stored level and streak. A student without a
// level is invited to the test; one with a level sees its label and the day streak, and goes on to
// the course.
void EnglishSpeakingLabPage::rebuildCourseCard() {
  if (m_courseCard) {
    // The card's own tap starts navigation, and a stack change leads back here, so deleting it at
    // once could destroy it while its handler is still running. Hiding it frees its place in the
    // layout until the deferred deletion.
    m_courseCard->hide();
    m_courseCard->deleteLater();
  }
  const EnglishProgressService progress;
  const std::optional<EnglishStudentLevel> level = progress.level();
  const QString days = QString::number(progress.streakCount());
  const bool placed = level.has_value();
  m_courseCard = new AppListTile(
      placed ? EnglishStudentLevels::label(*level)
             : BiText("Zero to Fluent Course — find your level", "ज़ीरो से फ़र्राटेदार English — अपना लेवल जानें"),
      [this, placed] {
        if (auto* router = kit::AppRouter::of(this))
          router->push(placed ? QStringLiteral("/english_course") : QStringLiteral("/english_level_test"));
      },
      {.icon = placed ? AppIcons::menuBook : AppIcons::quiz,
       .lines = {placed
                     ? BiText(QStringLiteral("🔥 ") + days + QStringLiteral(" day streak — continue course"),
                              QStringLiteral("🔥 ") + days + QStringLiteral(" दिन की लगन — कोर्स जारी रखें"))
                     : BiText("A short tap-only test — no reading needed",
                              "छोटा सा टैप-वाला टेस्ट — पढ़ना नहीं आता तो भी दें")},
       .name = QStringLiteral("labCourseCard")});
  m_courseSlot->layout()->addWidget(m_courseCard);
}

ChoiceChip* EnglishSpeakingLabPage::modeChip(EnglishLabMode mode) const {
  for (ChoiceChip* chip : m_modeChips) {
    if (chip->property("labMode").toInt() == static_cast<int>(mode)) return chip;
  }
  return nullptr;
}

ChoiceChip* EnglishSpeakingLabPage::scenarioChip(RolePlayScenario scenario) const {
  // The enum value is the chip's index, in the order the constructor added them; a value outside
  // the list gives null instead of a failed access.
  const int at = static_cast<int>(scenario);
  return at >= 0 && at < m_scenarioChips.size() ? m_scenarioChips.at(at) : nullptr;
}

QWidget* EnglishSpeakingLabPage::conversation() const {
  return m_conversation;
}

QWidget* EnglishSpeakingLabPage::currentBody() const {
  return m_bodies->currentWidget();
}

// Takes the text before emptying the field and then hands it on. Empty input is not filtered here
// but passed to m_lab as it is.
void EnglishSpeakingLabPage::_sendTyped() {
  const QString text = m_input->text();
  m_input->setText(QString());
  m_lab.startSendText(text);
}

// Runs after every change m_lab reports, so it must be able to repeat without side effects.
// _showBody() returns early for an unchanged mode, and _renderConversation() adds only the bubbles
// still needed.
void EnglishSpeakingLabPage::_render() {
  const EnglishLabState& state = m_lab.state();
  for (ChoiceChip* chip : std::as_const(m_modeChips))
    chip->setSelected(chip->property("labMode").toInt() == static_cast<int>(state.mode));
  for (int i = 0; i < m_scenarioChips.size(); ++i)
    m_scenarioChips.at(i)->setSelected(i == static_cast<int>(state.scenario));
  // Scenarios matter only in role play, so their row is hidden in the other modes.
  m_scenarioRow->setVisible(state.mode == EnglishLabMode::rolePlay);
  _showBody(state.mode);
  const bool conversation = EnglishLabModes::isConversation(state.mode);
  m_inputBar->setVisible(conversation);
  // In the reference views the bubbles are left as they are. Messages added meanwhile get theirs
  // on the return to a conversation mode, since m_bubbleCount remembers how far the list was
  // shown.
  if (conversation) _renderConversation();
  m_loading->setVisible(state.isLoading);
  m_loading->setRunning(state.isLoading);
  m_mic->setLook(state.isListening ? AppIcons::mic : AppIcons::micNone,
                 state.isListening ? BiText("Stop listening", "सुनना बंद करें") : BiText("Speak", "बोलें"),
                 state.isListening ? EnglishLabLook::micListening : EnglishLabLook::micIdle);
}

void EnglishSpeakingLabPage::_showBody(EnglishLabMode mode) {
  // Without this return each state change, such as the start of loading, would build a new
  // reference view and lose the chosen category, the scroll position and the opened tips.
  if (m_shownMode == mode) return;
  m_shownMode = mode;
  // Captures the address of m_lab and not the page. The views and their buttons copy this
  // function, so m_lab has to outlive them.
  const SpeakFn speak = [lab = &m_lab](const QString& text) { lab->speak(text); };
  // A reference view lives while its mode is shown; coming back makes a fresh one.
  // Mode changes come from the mode chips and the engine, never from inside a view, so it can go at once.
  for (QPointer<QWidget>* view : {&m_phrasebook, &m_grammar}) {
    // The pointer becomes null by itself when its view is deleted, so a view that is not shown is
    // skipped and not deleted a second time.
    if (*view) {
      m_bodies->removeWidget(*view);
      delete view->data();
    }
  }
  if (mode == EnglishLabMode::phrasebook) {
    m_phrasebook = new PhrasebookView(speak);
    m_bodies->addWidget(m_phrasebook);
    m_bodies->setCurrentWidget(m_phrasebook);
  } else if (mode == EnglishLabMode::grammar) {
    m_grammar = new GrammarView(speak);
    m_bodies->addWidget(m_grammar);
    m_bodies->setCurrentWidget(m_grammar);
  } else {
    // The conversation modes share this one scroll area, which is kept, so switching between them
    // does not rebuild the bubbles by itself.
    m_bodies->setCurrentWidget(m_conversation);
  }
}

// Brings the bubbles in line with the message list by adding what is new at the end. Bubbles
// already shown are not compared with their messages, so a message changed in place would keep its
// old text.
void EnglishSpeakingLabPage::_renderConversation() {
  const QList<EnglishLabMessage>& messages = m_lab.state().messages;
  // Messages are only ever appended to a conversation; a shorter list is a new one.
  if (messages.size() < m_bubbleCount) {
    // Removes from the front until one item is left, the stretch at the end. Each widget is
    // deleted along with its item, as the item does not own it.
    while (m_bubbles->count() > 1) {
      QLayoutItem* item = m_bubbles->takeAt(0);
      delete item->widget();
      delete item;
    }
    // With the count at zero, the loop below builds bubbles for the whole new list.
    m_bubbleCount = 0;
  }
  const SpeakFn speak = [lab = &m_lab](const QString& text) { lab->speak(text); };
  // With three bubbles shown and five messages in the state, only those at 3 and 4 are built, so
  // the earlier bubbles keep their text selection.
  for (qsizetype i = m_bubbleCount; i < messages.size(); ++i) {
    // The last position belongs to the stretch, so a bubble goes just before it: three bubbles and
    // the stretch make a count of 4, and the new one is inserted at 3.
    m_bubbles->insertWidget(m_bubbles->count() - 1, new LabMessageBubble(messages.at(i), speak));
  }
  m_bubbleCount = static_cast<int>(messages.size());
}

void EnglishSpeakingLabPage::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Connects to the router once, at the first show that finds one; repeated shows would otherwise
  // add connections and rebuild the card several times per change.
  if (m_router) return;
  m_router = kit::AppRouter::of(this);
  if (m_router)
    connect(m_router, &kit::AppRouter::stackChanged, this, &EnglishSpeakingLabPage::_onStackChanged);
}

void EnglishSpeakingLabPage::_onStackChanged() {
  // Back on top after the course or the test: the level and the streak may have changed.
  QWidget* top = m_router ? m_router->currentPage() : nullptr;
  // The page may sit inside a wrapper that is the actual top, hence the ancestor test. When
  // another page is pushed above, that page is the top and the card is left alone.
  if (top && (top == this || top->isAncestorOf(this))) rebuildCourseCard();
}
