/*
 * Builds the chat card and redraws it from the notifier's state. The constructor lays out the
 * widgets and keeps pointers to them in Parts; `_bind` then subscribes to the notifier, and from
 * there a state change runs `_render` over the whole card. Input travels the other way: a tap or
 * Return calls the notifier, and its new state comes back through `_render`. Before binding, a
 * default state is drawn, and a tap binds early through `_notifier`. `_scrollToEnd` and
 * `_followEnd` share the scroll animation and the last maximum, so that they do not both move the
 * bar.
 */
#include "features/ai_teacher/presentation/widgets/ai_teacher_panel.h"

#include "core/l10n/app_locale.h"
#include "core/startup/presentation/after_first_paint.h"
#include "features/ai_teacher/presentation/ai_teacher_look.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_icon.h"
#include "features/ai_teacher/presentation/providers/ai_teacher_notifier.h"
#include "kit/format.h"
#include "kit/provider.h"
#include "shared/widgets/app_icon_view.h"
#include "shared/widgets/app_text.h"
#include "shared/widgets/circular_progress.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/text_field.h"

#include <QAbstractButton>
#include <QEasingCurve>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVariantAnimation>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// A rounded box of one colour behind whatever it holds (bubbles, the error strip).
class FilledBox : public QWidget {
 public:
  FilledBox(QRgb fill, qreal radius, QWidget* parent = nullptr) : QWidget(parent), m_fill(fill), m_radius(radius) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(AppColors::color(m_fill));
    p.drawRoundedRect(QRectF(rect()), m_radius, m_radius);
  }

 private:
  QRgb m_fill;
  qreal m_radius;
};

// A round button of one colour with a white icon, or a white spinner in its place while busy. A tap
// always reaches the handler, which decides whether anything happens.
class CircleBtn final : public QAbstractButton {
 public:
  CircleBtn(int diameter, QWidget* parent) : QAbstractButton(parent), m_diameter(diameter) {
    setFixedSize(diameter, diameter);
    setCursor(Qt::PointingHandCursor);
    // Focus by Tab but not by click: tapping the button leaves the cursor in the text field, so
    // typing can go on.
    setFocusPolicy(Qt::TabFocus);
    const int spinner = static_cast<int>(std::lround(diameter * AiTeacherSize::circleSpinnerShare));
    m_spinner = new CircularProgress(AppColors::color(AppColors::onDark), spinner, 2.5, this);
    m_spinner->setObjectName(QStringLiteral("circleSpinner"));
    // Placed by hand because the button has no layout; the fixed size means this needs doing once.
    // A diameter of 44 with a spinner of 20 gives an offset of 12 on both axes.
    m_spinner->setGeometry((diameter - spinner) / 2, (diameter - spinner) / 2, spinner, spinner);
    m_spinner->hide();
  }

  void setLook(AppIcon icon, QRgb color) {
    m_icon = icon;
    m_color = color;
    update();
  }
  // Changes the picture, not the button's enabled state, so clicks still arrive while busy. For
  // the send button it is `submit` that turns them away.
  void setBusy(bool busy) {
    m_busy = busy;
    m_spinner->setVisible(busy);
    update();
  }
  bool isBusy() const { return m_busy; }
  AppIcon icon() const { return m_icon; }
  QRgb color() const { return m_color; }
  QSize sizeHint() const override { return {m_diameter, m_diameter}; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    QColor fill = AppColors::color(m_color);
    // `darker(115)` divides the colour's brightness by 1.15, a slight dimming while the button is
    // held.
    if (isDown()) fill = fill.darker(115);
    p.setBrush(fill);
    p.drawEllipse(QRectF(rect()));
    if (!m_busy) m_icon.paint(p, QRectF(rect()), m_diameter * AiTeacherSize::circleIconShare,
                              AppColors::color(AppColors::onDark));
  }

 private:
  int m_diameter;
  AppIcon m_icon;
  QRgb m_color = AiTeacherLook::send;
  bool m_busy = false;
  CircularProgress* m_spinner;
};

// The header: as narrow as its titles or its switches alone, since the switches go under the titles
// where one row does not fit (the panel decides, AITeacherPanel::_fitHeader).
class PanelHeader final : public QWidget {
 public:
  using QWidget::QWidget;
  void setNarrowest(int width) {
    // `_fitHeader` calls this on each resize and each render. Without the early return, every one
    // of them would ask for another layout pass even though nothing changed.
    if (width == m_narrowest) return;
    m_narrowest = width;
    updateGeometry();
  }
  // The width replaces what the layout would report, while the height still comes from the layout
  // and so grows when the switches take a second row.
  QSize minimumSizeHint() const override { return {m_narrowest, QWidget::minimumSizeHint().height()}; }

 private:
  int m_narrowest = 0;
};

// A small pill of text in the header (the detail and mode switches).
class PillButton final : public QAbstractButton {
 public:
  explicit PillButton(QWidget* parent) : QAbstractButton(parent) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
  }
  // The text decides the size and the ink decides only the colour, so both a new geometry and a
  // repaint are requested. A change of ink with the same text needs the repaint.
  void setLook(const QString& text, QRgb ink) {
    setText(text);
    m_ink = ink;
    updateGeometry();
    update();
  }
  QRgb ink() const { return m_ink; }
  QSize sizeHint() const override {
    // Must be the same font that `paintEvent` draws with, or the pill no longer fits its text.
    // Rounding up keeps a fraction of a pixel from being cut: a text 40.2 wide counts as 41 before
    // the padding.
    const QFontMetricsF metrics(AppFonts::font(this, AppType::label));
    return {static_cast<int>(std::ceil(metrics.horizontalAdvance(text()))) + 2 * AppSpace::s_m,
            static_cast<int>(std::ceil(metrics.height())) + 2 * AppSpace::xs_s};
  }
  // Equal to the preferred size, so a layout does not squeeze the pill below its text.
  // `_fitHeader` relies on this when it takes the switches' preferred width as the room they need.
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(AppColors::color(isDown() ? AppColors::onDarkChipHover : AiTeacherLook::button));
    const QRectF box(rect());
    // A radius of half the height turns the short sides into half circles at any font size.
    p.drawRoundedRect(box, box.height() / 2, box.height() / 2);
    p.setFont(AppFonts::font(this, AppType::label));
    p.setPen(AppColors::color(m_ink));
    p.drawText(box, Qt::AlignCenter, text());
  }

 private:
  QRgb m_ink = AppColors::onDark;
};

// One message of the chat: the user's at the right on blue, the teacher's at the left on faint white.
class MessageBubble final : public QWidget {
 public:
  // The id, the side and the colour are settled here for the bubble's whole life; later updates
  // through `show` change the text and the spinner. A message with another id therefore needs a
  // new bubble.
  MessageBubble(const AIMessage& message, QWidget* parent) : QWidget(parent), m_id(message.id) {
    setObjectName(message.role == MessageRole::user ? QStringLiteral("userBubble") : QStringLiteral("aiBubble"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    m_box = new FilledBox(message.role == MessageRole::user ? AiTeacherLook::userBubble
                                                            : AiTeacherLook::answerBubble,
                          AppRadius::m, this);
    auto* inside = new QHBoxLayout(m_box);
    inside->setContentsMargins(AppSpace::m, AppSpace::s, AppSpace::m, AppSpace::s);
    inside->setSpacing(AppSpace::s);
    m_text = new AppText({}, {.role = AppType::body, .color = AppColors::onDark, .selectable = true,
                              .name = QStringLiteral("bubbleText")},
                         m_box);
    inside->addWidget(m_text, 1);
    m_spinner = new CircularProgress(AppColors::color(AppColors::onDarkMuted), 14, 2, m_box);
    m_spinner->setObjectName(QStringLiteral("bubbleSpinner"));
    inside->addWidget(m_spinner, 0, Qt::AlignBottom);
    // The stretch fills the free side of the row: before the box it pushes a user message to the
    // right, after the box it keeps an answer at the left.
    if (message.role == MessageRole::user) row->addStretch(1);
    row->addWidget(m_box, 0);
    if (message.role == MessageRole::ai) row->addStretch(1);
    show(message);
  }

  const QString& id() const { return m_id; }
  // Hides `QWidget::show()` for this type, so a call without a message does not compile on a
  // MessageBubble pointer.
  void show(const AIMessage& message) {
    // A streaming answer that has no text yet shows that something is coming.
    m_text->setText(message.isStreaming && message.text.isEmpty() ? QStringLiteral("...") : message.text);
    m_spinner->setVisible(message.isStreaming);
    // Comes after the text and the spinner are set, since both count towards the width.
    _fit();
  }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    QWidget::resizeEvent(event);
    // The upper limit depends on the row's width, so the box is measured again whenever the row
    // changes.
    _fit();
  }

 private:
  // As wide as its longest line needs, at most the bubble's width and most of the row.
  void _fit() {
    const QFontMetrics metrics(m_text->font());
    int longest = 0;
    // Each line is measured by itself, because a line break in the text starts a new row.
    // Measuring the whole text as one line would make a short list as wide as all its entries
    // together.
    for (const QString& line : m_text->text().split(QLatin1Char('\n')))
      longest = std::max(longest, metrics.horizontalAdvance(line));
    const QMargins room = m_box->layout()->contentsMargins();
    // `isVisibleTo(this)` asks whether the spinner would show once the bubble does. `isVisible()`
    // would be false during construction, when the bubble is not on screen yet, and the spinner's
    // room would be missing.
    const int extra = room.left() + room.right() +
                      (m_spinner->isVisibleTo(this) ? m_spinner->width() + m_box->layout()->spacing() : 0);
    // 17/20 is 85 percent of the row: in a row 400 wide the box gets at most 340, or
    // `bubbleMaxWidth` if that is smaller. A longer line then wraps inside the box.
    const int widest = std::min(AiTeacherSize::bubbleMaxWidth, width() * 17 / 20);
    // One pixel more than measured. With a longest line of 100 and 30 of extra room the box is 131
    // wide, as long as the limit allows it.
    m_box->setFixedWidth(std::max(0, std::min(longest + extra + 1, widest)));
  }

  QString m_id;
  FilledBox* m_box;
  AppText* m_text;
  CircularProgress* m_spinner;
};

QString sourceLabel(const std::optional<AiResponseSource>& source) {
  // No source gives an empty label, so the header line then ends after its separator.
  if (!source) return {};
  // There is no default case, so a compiler can warn when an enumerator is added and not handled
  // here. A value outside the enumerators falls through to the empty text.
  switch (*source) {
    case AiResponseSource::localRag: return ::tr("Local", "स्थानीय");
    case AiResponseSource::gemini: return QStringLiteral("Gemini");
    case AiResponseSource::cache: return ::tr("Cache", "कैश");
    case AiResponseSource::fallback: return ::tr("Offline", "ऑफलाइन");
  }
  return {};
}

}  // namespace

// The widgets belong to their Qt parents; these pointers only reach them after the constructor.
// `Parts` is filled once there, and later changes concern the bubbles, the header's arrangement
// and the scrolling.
struct AITeacherPanel::Parts {
  AppText* subtitle = nullptr;
  AppText* lastLine = nullptr;
  PillButton* detail = nullptr;
  PillButton* mode = nullptr;
  IconButton* stopVoice = nullptr;
  PanelHeader* header = nullptr;
  QWidget* headerIcon = nullptr;
  QLayout* headerTitles = nullptr;
  QWidget* headerButtons = nullptr;
  QHBoxLayout* headerTop = nullptr;
  QHBoxLayout* headerBelow = nullptr;
  // Where the switches are now. False matches the constructor, which puts them into the top row;
  // `_fitHeader` moves them only when this and the wanted place differ.
  bool buttonsBelow = false;
  FilledBox* errorStrip = nullptr;
  AppText* errorText = nullptr;
  QScrollArea* scroll = nullptr;
  QVBoxLayout* list = nullptr;
  AppText* emptyState = nullptr;
  // Bubble i shows message i. `_renderMessages` keeps the two lists in step and starts over when
  // the ids no longer agree.
  QList<MessageBubble*> bubbles;
  FilledBox* typing = nullptr;
  AppText* typingText = nullptr;
  AppText* transcript = nullptr;
  CircleBtn* mic = nullptr;
  TextField* field = nullptr;
  CircleBtn* send = nullptr;
  // A QPointer because the animation deletes itself when it stops, which would leave a plain
  // pointer dangling.
  QPointer<QVariantAnimation> scrolling;
  // The scroll range's end before the latest change. `_followEnd` compares the bar with it to tell
  // whether the reader was at the end.
  int lastMaximum = 0;
};

AITeacherPanel::AITeacherPanel(kit::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container), m_parts(std::make_unique<Parts>()) {
  setObjectName(QStringLiteral("aiTeacherPanel"));
  Parts& ui = *m_parts;
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(AppSpace::m, AppSpace::m, AppSpace::m, AppSpace::m);
  column->setSpacing(AppSpace::s);

  // Header.
  // The switches stand beside the titles, or under them where the panel is too narrow for one row.
  auto* header = new PanelHeader(this);
  ui.header = header;
  header->setObjectName(QStringLiteral("aiTeacherHeader"));
  auto* headerRows = new QVBoxLayout(header);
  // The header's own narrowest width counts, not its layout's one-row minimum.
  headerRows->setSizeConstraint(QLayout::SetNoConstraint);
  headerRows->setContentsMargins(0, 0, 0, 0);
  headerRows->setSpacing(AppSpace::xs);
  auto* headerRow = new QHBoxLayout;
  headerRow->setSpacing(AppSpace::s);
  headerRows->addLayout(headerRow);
  ui.headerBelow = new QHBoxLayout;
  ui.headerBelow->setSpacing(AppSpace::s);
  // Pushes the switches to the right edge when they move into this lower row. While they are in
  // the top row, this stretch is all the row holds.
  ui.headerBelow->addStretch(1);
  headerRows->addLayout(ui.headerBelow);
  ui.headerTop = headerRow;
  ui.headerIcon = new AppIconView(AppIcons::psychology, {.size = 26, .color = AiTeacherLook::detailOn}, header);
  headerRow->addWidget(ui.headerIcon, 0, Qt::AlignTop);
  auto* titles = new QVBoxLayout;
  titles->setSpacing(0);
  titles->addWidget(new AppText(QStringLiteral("AI Teacher ⚡"),
                                {.role = AppType::title, .color = AiTeacherLook::title, .wrap = false,
                                 .name = QStringLiteral("aiTeacherTitle")},
                                header));
  ui.subtitle = new AppText({}, {.role = AppType::caption, .color = AiTeacherLook::meta, .wrap = false,
                                 .name = QStringLiteral("aiTeacherSubtitle")},
                            header);
  titles->addWidget(ui.subtitle);
  ui.lastLine = new AppText({}, {.role = AppType::caption, .color = AiTeacherLook::meta, .wrap = false,
                                 .name = QStringLiteral("aiTeacherLastLine")},
                            header);
  titles->addWidget(ui.lastLine);
  headerRow->addLayout(titles, 1);
  ui.headerTitles = titles;
  // The switches share one container so that `_fitHeader` can measure them and move them between
  // the rows as one piece. Both rows belong to the header, so the container keeps its parent.
  ui.headerButtons = new QWidget(header);
  ui.headerButtons->setObjectName(QStringLiteral("aiTeacherHeaderButtons"));
  auto* buttonsRow = new QHBoxLayout(ui.headerButtons);
  buttonsRow->setContentsMargins(0, 0, 0, 0);
  buttonsRow->setSpacing(AppSpace::s);
  headerRow->addWidget(ui.headerButtons, 0, Qt::AlignTop);
  ui.stopVoice = new IconButton(AppIcons::volumeOff, QStringLiteral("Stop voice"),
                                [this] { _notifier().startStopSpeaking(); },
                                {.color = AppColors::onDark, .hover = IconButtonHover::onDark, .iconSize = 22,
                                 .boxSize = 36, .name = QStringLiteral("aiTeacherStopVoice")},
                                ui.headerButtons);
  buttonsRow->addWidget(ui.stopVoice, 0, Qt::AlignTop);
  ui.detail = new PillButton(ui.headerButtons);
  ui.detail->setObjectName(QStringLiteral("aiTeacherDetail"));
  connect(ui.detail, &QAbstractButton::clicked, this, [this] { _notifier().toggleDetailedMode(); });
  buttonsRow->addWidget(ui.detail, 0, Qt::AlignTop);
  ui.mode = new PillButton(ui.headerButtons);
  ui.mode->setObjectName(QStringLiteral("aiTeacherMode"));
  connect(ui.mode, &QAbstractButton::clicked, this, [this] {
    // The mode to switch from is read from the notifier at the time of the tap, not from the
    // pill's text, which names the other mode.
    AITeacherNotifier& notifier = _notifier();
    notifier.switchMode(notifier.state().mode == AITeacherMode::chapterLocked ? AITeacherMode::freeLearning
                                                                              : AITeacherMode::chapterLocked);
  });
  buttonsRow->addWidget(ui.mode, 0, Qt::AlignTop);
  column->addWidget(header);

  // Error strip.
  ui.errorStrip = new FilledBox(AiTeacherLook::errorFill, AppRadius::s, this);
  ui.errorStrip->setObjectName(QStringLiteral("aiTeacherError"));
  auto* errorRow = new QHBoxLayout(ui.errorStrip);
  errorRow->setContentsMargins(AppSpace::s, AppSpace::xs, AppSpace::xs, AppSpace::xs);
  errorRow->setSpacing(AppSpace::s);
  errorRow->addWidget(new AppIconView(AppIcons::error, {.size = 18, .color = AiTeacherLook::errorInk}, ui.errorStrip));
  ui.errorText = new AppText({}, {.role = AppType::caption, .color = AiTeacherLook::errorInk,
                                  .name = QStringLiteral("aiTeacherErrorText")},
                             ui.errorStrip);
  errorRow->addWidget(ui.errorText, 1);
  errorRow->addWidget(new IconButton(AppIcons::close, BiText("Close", "बंद करें"), [this] { _notifier().clearError(); },
                                     {.color = AiTeacherLook::errorInk, .hover = IconButtonHover::onDark,
                                      .iconSize = 18, .boxSize = 28, .name = QStringLiteral("aiTeacherErrorClose")},
                                     ui.errorStrip));
  column->addWidget(ui.errorStrip);

  // The conversation.
  ui.scroll = new QScrollArea(this);
  ui.scroll->setObjectName(QStringLiteral("aiTeacherConversation"));
  ui.scroll->setFrameShape(QFrame::NoFrame);
  ui.scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The content takes the viewport's width, which is what gives each bubble the row width it fits
  // itself to.
  ui.scroll->setWidgetResizable(true);
  ui.scroll->viewport()->setAutoFillBackground(false);
  auto* messages = new QWidget;
  messages->setAutoFillBackground(false);
  ui.list = new QVBoxLayout(messages);
  ui.list->setContentsMargins(0, 0, 0, 0);
  ui.list->setSpacing(AppSpace::s);
  ui.emptyState = new AppText(QStringLiteral("Ask AI Teacher"),
                              {.role = AppType::bodyLarge, .color = AiTeacherLook::meta,
                               .align = Qt::AlignCenter, .name = QStringLiteral("aiTeacherEmpty")},
                              messages);
  // Has to stay the first item of the list: bubbles are inserted at message index + 1, counting on
  // this one item before them. Hiding it does not take it out of the layout.
  ui.list->addWidget(ui.emptyState, 1);
  ui.typing = new FilledBox(AiTeacherLook::answerBubble, AppRadius::m, messages);
  ui.typing->setObjectName(QStringLiteral("aiTeacherTyping"));
  auto* typingRow = new QHBoxLayout(ui.typing);
  typingRow->setContentsMargins(AppSpace::m, AppSpace::s, AppSpace::m, AppSpace::s);
  typingRow->setSpacing(AppSpace::s);
  typingRow->addWidget(new CircularProgress(AppColors::color(AppColors::onDark), 16, 2, ui.typing));
  ui.typingText = new AppText({}, {.role = AppType::body, .color = AppColors::onDarkMuted, .wrap = false,
                                   .name = QStringLiteral("aiTeacherTypingText")},
                              ui.typing);
  typingRow->addWidget(ui.typingText);
  // Stands after the bubbles, since they are inserted before it, so the waiting sign appears below
  // the last message.
  ui.list->addWidget(ui.typing, 0, Qt::AlignLeft);
  ui.list->addStretch(0);
  ui.scroll->setWidget(messages);
  // The scroll area gives what it holds a background of its own; the card shows through instead.
  messages->setAutoFillBackground(false);
  // Text that wraps or grows changes the range after the render that caused it, so following the
  // end hangs on the range and not on `_render`.
  connect(ui.scroll->verticalScrollBar(), &QScrollBar::rangeChanged, this,
          [this](int, int maximum) { _followEnd(maximum); });
  column->addWidget(ui.scroll, 1);

  ui.transcript = new AppText({}, {.role = AppType::caption, .color = AiTeacherLook::transcript, .italic = true,
                                   .name = QStringLiteral("aiTeacherTranscript")},
                              this);
  column->addWidget(ui.transcript);

  // Input bar.
  auto* inputBar = new QWidget(this);
  inputBar->setObjectName(QStringLiteral("aiTeacherInputBar"));
  auto* inputRow = new QHBoxLayout(inputBar);
  inputRow->setContentsMargins(0, 0, 0, 0);
  inputRow->setSpacing(AppSpace::s);
  ui.mic = new CircleBtn(AiTeacherSize::micDiameter, inputBar);
  ui.mic->setObjectName(QStringLiteral("aiTeacherMic"));
  connect(ui.mic, &QAbstractButton::clicked, this, [this] { _notifier().toggleListening(); });
  inputRow->addWidget(ui.mic);
  ui.field = new TextField({.hint = BiText("Ask a question...", "सवाल पूछें..."),
                            .role = AppType::body,
                            .surface = FieldSurface::dark,
                            .name = QStringLiteral("aiTeacherField")},
                           inputBar);
  connect(ui.field->edit(), &QLineEdit::returnPressed, this, &AITeacherPanel::submit);
  inputRow->addWidget(ui.field, 1);
  ui.send = new CircleBtn(AiTeacherSize::sendDiameter, inputBar);
  ui.send->setObjectName(QStringLiteral("aiTeacherSend"));
  ui.send->setLook(AppIcons::send, AiTeacherLook::send);
  connect(ui.send, &QAbstractButton::clicked, this, &AITeacherPanel::submit);
  inputRow->addWidget(ui.send);
  column->addWidget(inputBar);

  BiText::followLanguage(this);
  // A notifier that exists already is bound at once, so the card opens with the current chat.
  // Otherwise the card is drawn from the default state and the notifier is created after the first
  // paint, keeping its start-up out of the way of that paint.
  if (m_container.exists(aiTeacherProvider)) {
    _bind();
  } else {
    _render();
    runAfterFirstPaint(this, [this] { _bind(); });
  }
}

// Defined here, where `Parts` is a complete type; the `unique_ptr` needs that to delete it.
AITeacherPanel::~AITeacherPanel() = default;

// The way for handlers to reach the notifier: it binds first if the deferred binding has not run,
// so an early tap is carried out and not lost.
AITeacherNotifier& AITeacherPanel::_notifier() {
  _bind();
  return *m_notifier;
}

void AITeacherPanel::_bind() {
  // Both the deferred call and an early tap may come here. The second one must stop, or the card
  // would be subscribed twice and render twice for each change.
  if (m_notifier) return;
  // Set before the first `_render`, which otherwise would draw the default state again.
  m_notifier = &m_container.read(aiTeacherProvider);
  kit::subscribe(this, m_notifier, [this] { _render(); });
  // The source label is in the active language.
  connect(&AppLocale::hindiListenable(), &AppLocale::changed, this, [this] { _render(); });
  _render();
}

void AITeacherPanel::submit() {
  const QString text = m_parts->field->text().trimmed();
  // Checked before the field is emptied, so a question entered while an answer is loading stays
  // there for later. Without a notifier nothing can be loading, and the text goes on to
  // `_notifier()`, which binds.
  if (text.isEmpty() || (m_notifier && m_notifier->state().isLoading)) return;
  m_parts->field->setText(QString());
  _notifier().startSendMessage(text);
}

void AITeacherPanel::_render() {
  // Stands in until `_bind` has run, so the render code needs no null checks beyond the next line.
  // One constant serves all panels.
  static const AITeacherState kUnbound;
  const AITeacherState& state = m_notifier ? m_notifier->state() : kUnbound;
  Parts& ui = *m_parts;
  _renderHeader(state);
  ui.errorStrip->setVisible(state.error.has_value());
  ui.errorText->setText(state.error.value_or(QString()));
  _renderMessages(state);
  // The transcript line shows while listening and once something has been heard; otherwise it is
  // hidden and emptied, so old words do not flash up at the next listening.
  const bool heard = state.isListening && !state.partialTranscript.isEmpty();
  ui.transcript->setVisible(heard);
  ui.transcript->setText(heard ? state.partialTranscript : QString());
  ui.mic->setLook(state.isListening ? AppIcons::stop : AppIcons::mic,
                  state.isListening ? AiTeacherLook::micListening : AiTeacherLook::mic);
  ui.send->setBusy(state.isLoading);
  // Runs on every state change, so any change, not just a new message, brings the chat back to its
  // end.
  _scrollToEnd();
}

void AITeacherPanel::_renderHeader(const AITeacherState& state) {
  Parts& ui = *m_parts;
  const bool locked = state.mode == AITeacherMode::chapterLocked;
  // Zero or less means there is no average to show, and a dash stands in its place. An average of
  // 412.0 in chapter mode reads "Chapter Lock · 412ms avg".
  const QString average = state.avgResponseMs > 0
                              ? QString::number(kit::roundToInt(state.avgResponseMs)) + QStringLiteral("ms avg")
                              : QStringLiteral("—");
  ui.subtitle->setText((locked ? QStringLiteral("Chapter Lock · ") : QStringLiteral("Free · ")) + average);
  ui.lastLine->setVisible(state.lastResponseMs.has_value());
  if (state.lastResponseMs) {
    ui.lastLine->setText(QStringLiteral("Last: ") + QString::number(*state.lastResponseMs) + QStringLiteral("ms · ") +
                         sourceLabel(state.lastSource));
  }
  ui.detail->setLook(state.wantDetailed ? QStringLiteral("Detail ✓") : QStringLiteral("Detail"),
                     state.wantDetailed ? AiTeacherLook::detailOn : AppColors::onDark);
  // Names the mode a tap leads to, not the current one, which the subtitle shows. The detail pill
  // differs: its tick marks the current setting.
  ui.mode->setLook(locked ? QStringLiteral("Free") : QStringLiteral("Lock"), AppColors::onDark);
  ui.stopVoice->setVisible(state.isSpeaking);
  // Last, because the new texts and the appearing or vanishing stop button change the widths it
  // measures.
  _fitHeader();
}

void AITeacherPanel::_fitHeader() {
  Parts& ui = *m_parts;
  // Returns while the switches do not exist yet, since there is nothing to measure or move.
  if (!ui.headerButtons) return;
  const QMargins margins = layout()->contentsMargins();
  const int room = width() - margins.left() - margins.right();
  const int gap = ui.headerTop->spacing();
  // The titles do not wrap, so their layout's minimum is the narrowest this block can be. The
  // measure is the same wherever the switches stand, so moving them does not change the decision
  // and the header does not flip back and forth.
  const int titles = ui.headerIcon->sizeHint().width() + gap + ui.headerTitles->minimumSize().width();
  const int buttons = ui.headerButtons->sizeHint().width();
  // With titles of 180, switches of 150 and a gap of 8, the header may shrink to 180, the wider of
  // the two. One row needs 338: a room of 340 keeps it, a room of 300 sends the switches below.
  ui.header->setNarrowest(std::max(titles, buttons));
  // One row needs the icon, the titles and the switches side by side.
  const bool below = room < titles + gap + buttons;
  if (below == ui.buttonsBelow) return;
  ui.buttonsBelow = below;
  if (below) {
    ui.headerTop->removeWidget(ui.headerButtons);
    ui.headerBelow->addWidget(ui.headerButtons);
  } else {
    ui.headerBelow->removeWidget(ui.headerButtons);
    ui.headerTop->addWidget(ui.headerButtons, 0, Qt::AlignTop);
  }
}

void AITeacherPanel::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  _fitHeader();
}

void AITeacherPanel::_renderMessages(const AITeacherState& state) {
  Parts& ui = *m_parts;
  ui.emptyState->setVisible(state.messages.isEmpty() && !state.isLoading);
  // The bubbles follow the messages by id: a growing answer updates its bubble, a new chat starts anew.
  bool samePrefix = ui.bubbles.size() <= state.messages.size();
  // Compares ids, not texts. Bubbles 1, 2 against messages 1, 2, 3 are kept and one is added;
  // against a single message 4 there are too many bubbles, so the loop is skipped and all are
  // replaced.
  for (qsizetype i = 0; samePrefix && i < ui.bubbles.size(); ++i) {
    samePrefix = ui.bubbles.at(i)->id() == state.messages.at(i).id;
  }
  if (!samePrefix) {
    for (MessageBubble* bubble : std::as_const(ui.bubbles)) {
      // `deleteLater` acts on a later turn of the event loop. Until then the old bubble would
      // still take a place in the list and shift the insert positions below, so it leaves the
      // layout and the screen now.
      ui.list->removeWidget(bubble);
      bubble->hide();
      bubble->deleteLater();
    }
    ui.bubbles.clear();
  }
  for (qsizetype i = 0; i < state.messages.size(); ++i) {
    if (i < ui.bubbles.size()) {
      ui.bubbles.at(i)->show(state.messages.at(i));
      continue;
    }
    // The third message has index 2 and goes in at position 3, behind the empty-state text at 0
    // and the two earlier bubbles.
    auto* bubble = new MessageBubble(state.messages.at(i), ui.scroll->widget());
    // Before the empty state's place, the typing bubble and the closing stretch.
    ui.list->insertWidget(static_cast<int>(i) + 1, bubble);
    ui.bubbles.append(bubble);
  }
  // Once the last message is streaming, its own spinner shows the progress and the typing bubble
  // goes. Before that, while loading, the typing bubble is the sign of work in the list.
  const bool streaming = !state.messages.isEmpty() && state.messages.last().isStreaming;
  ui.typing->setVisible(state.isLoading && !streaming);
  ui.typingText->setText(state.loadingHint ? BiText(*state.loadingHint)
                                           : BiText("AI is thinking...", "AI सोच रहा है..."));
}

void AITeacherPanel::_scrollToEnd() {
  // The panel may be gone by the time the timer fires, so the handler checks this pointer before
  // touching any widget.
  QPointer<AITeacherPanel> self(this);
  // Once the new bubbles are laid out, which the next turn of the event loop does.
  QTimer::singleShot(0, this, [self] {
    if (!self || !self->isVisible()) return;
    Parts& ui = *self->m_parts;
    // Each render of a streaming answer starts a new animation. Stopping the running one first
    // keeps two from pulling the bar at once; the new one goes on from where the bar stands.
    if (ui.scrolling) ui.scrolling->stop();
    QScrollBar* bar = ui.scroll->verticalScrollBar();
    // Towards the end as it is at each step: wrapped text settles its height a layout pass later.
    auto* animation = new QVariantAnimation(self);
    animation->setDuration(AiTeacherSize::scrollMs);
    animation->setEasingCurve(QEasingCurve::OutCubic);
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    const int from = bar->value();
    connect(animation, &QVariantAnimation::valueChanged, bar, [bar, from](const QVariant& t) {
      // The start is fixed and the end is read afresh. From 100 with a maximum of 300, half way
      // gives 200; if the maximum has grown to 400 by the last step, the bar still ends at 400.
      bar->setValue(from + static_cast<int>(std::lround((bar->maximum() - from) * t.toDouble())));
    });
    ui.scrolling = animation;
    animation->start(QAbstractAnimation::DeleteWhenStopped);
  });
}

void AITeacherPanel::_followEnd(int maximum) {
  Parts& ui = *m_parts;
  QScrollBar* bar = ui.scroll->verticalScrollBar();
  // A running animation heads for the live maximum by itself, and a jump here would break its
  // motion.
  const bool scrolling = ui.scrolling && ui.scrolling->state() == QAbstractAnimation::Running;
  // At the end before the chat grew (an answer's text settling): still at the end after.
  if (!scrolling && bar->value() >= ui.lastMaximum) bar->setValue(maximum);
  // Noted in every case, also during an animation or when the reader has scrolled up. With an old
  // maximum of 200, a bar at 200 follows growth to 260, while a bar at 120 stays where the reader
  // left it.
  ui.lastMaximum = maximum;
}

void AITeacherPanel::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // A line one pixel wide is centred on its path. Moving the path in by half a pixel lets the
  // straight edges cover whole pixels inside the widget; without it, half of the line would be cut
  // off.
  const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  p.setPen(QPen(AppColors::color(AiTeacherLook::cardEdge), 1));
  p.setBrush(AppColors::color(AiTeacherLook::card));
  p.drawRoundedRect(box, AppRadius::l, AppRadius::l);
}
