/*
 * Paints the red emergency card and runs its one action: a tap opens a sheet with ready messages
 * and a free text field, and the chosen text goes through _fire to the announcement service. The
 * sheet does not know the card; it calls two callbacks that hold the card by QPointer, as the card
 * may go first. _fire makes the card busy before it starts the task and _await ends that when the
 * task is over, so one card runs at most one emergency at a time. The typed text is kept in the
 * card, which hands it to the next sheet.
 */
#include "features/school_bell/presentation/emergency_siren_button.h"

#include "core/theme/app_fonts.h"
#include "core/theme/app_tokens.h"
#include "features/school_bell/data/school_announcement_service.h"
#include "features/school_bell/presentation/emergency_presets.h"
#include "features/school_bell/presentation/school_bell_look.h"
#include "kit/async.h"
#include "kit/provider.h"
#include "shared/widgets/app_bottom_sheet.h"
#include "shared/widgets/app_snack_bar.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/app_icon_view.h"
#include "shared/widgets/app_text.h"
#include "shared/widgets/brand_text.h"
#include "shared/widgets/circular_progress.h"
#include "shared/widgets/text_area.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>
#include <functional>

namespace {

constexpr int kSirenSymbolFull = 34;
constexpr int kSirenSymbolCompact = 26;
constexpr qreal kSirenBorderWidth = 2;
// The share of the page's height the sheet may take: on a page 1000 high it stops at 920.
constexpr qreal kSheetMaxShare = 0.92;

// The message sheet: it is as high as what it holds, up to nearly the whole page.
class EmergencySheet final : public AppBottomSheet {
 public:
  // `fire` gets the sheet along with the text, so the receiver decides when the sheet closes.
  // `keepText` gets the typed text after each edit, so closing the sheet without announcing loses
  // nothing.
  EmergencySheet(QWidget* page, const QString& customText, std::function<void(AppBottomSheet*, QString)> fire,
                 std::function<void(QString)> keepText)
      : AppBottomSheet({.maxWidth = 640, .name = QStringLiteral("emergencySheet")}, page) {
    column()->setSpacing(AppSpace::s);
    auto* heading = new QHBoxLayout;
    heading->setSpacing(AppSpace::s);
    heading->addWidget(new AppIconView(AppIcons::warning, {.size = 26, .color = SchoolBellLook::sirenFill}), 0,
                       Qt::AlignVCenter);
    heading->addWidget(new AppText(BiText("Emergency Announcement", "आपातकालीन घोषणा"),
                                   {.role = AppType::title,
                                    .color = SchoolBellLook::sirenFill,
                                    .name = QStringLiteral("emergencySheetTitle")}),
                       1);
    column()->addLayout(heading);
    column()->addWidget(
        new AppText(BiText("A siren plays first, then this is spoken at full volume across the school.",
                           "पहले सायरन बजेगा, फिर यह पूरे विद्यालय में पूरी आवाज़ में बोला जाएगा।"),
                    {.color = AppColors::secondaryText}));
    for (const EmergencyPreset& preset : kEmergencyPresets) {
      // The click handler takes its own copy, so each button fires the message it shows.
      const QString text = preset.spokenText();
      auto* button = new AppButton(BiText(preset.symbolText() + QLatin1Char(' ') + text),
                                   [this, fire, text] { fire(this, text); },
                                   {.fullWidth = true, .tone = ButtonTone::danger});
      button->setObjectName(QStringLiteral("emergencyPreset"));
      column()->addWidget(button);
    }
    column()->addWidget(
        new AppText(BiText("Or type a custom emergency message:", "या अपनी आपातकालीन घोषणा लिखें:"),
                    {.role = AppType::label}));
    m_field = new TextArea({.hint = BiText("Type here…", "यहाँ लिखें…"),
                            .lines = 2,
                            .name = QStringLiteral("emergencyCustomField")});
    // Filled before the signal is connected, so putting the kept text back does not count as an
    // edit and does not call keepText.
    m_field->setText(customText);
    connect(m_field->edit(), &QPlainTextEdit::textChanged, this,
            [this, keepText] { keepText(m_field->text()); });
    column()->addWidget(m_field);
    auto* announce =
        new AppButton(BiText("Announce this", "यह घोषणा करें"),
                      [this, fire] {
                        // A text of nothing but spaces or line breaks counts as empty: the press
                        // does nothing and the sheet stays open.
                        const QString text = m_field->text().trimmed();
                        if (!text.isEmpty()) fire(this, text);
                      },
                      {.fullWidth = true, .icon = AppIcons::campaign, .tone = ButtonTone::danger});
    announce->setObjectName(QStringLiteral("emergencyAnnounceThis"));
    column()->addWidget(announce);
  }

  TextArea* field() const { return m_field; }

 protected:
  // The height of the contents, capped at the page's share. The cap is cut to a whole number: a
  // page 701 high gives 644.92, so 644. The inner max keeps the cap at 1 or more, even when the
  // page has no height yet.
  int panelHeight(int pageHeight) const override {
    const int wanted = panel()->sizeHint().height();
    return std::min(wanted, std::max(1, static_cast<int>(pageHeight * kSheetMaxShare)));
  }

 private:
  TextArea* m_field = nullptr;
};

}  // namespace

EmergencySirenButton::EmergencySirenButton(kit::ProviderContainer& container, bool compact, QWidget* parent)
    : QAbstractButton(parent), m_container(container), m_compact(compact) {
  setObjectName(QStringLiteral("emergencySirenButton"));
  setCursor(Qt::PointingHandCursor);
  // Strong focus lets the card be reached with the Tab key and pressed with the space bar;
  // paintEvent draws the ring that shows it.
  setFocusPolicy(Qt::StrongFocus);
  // As high as it asks, or as its row when that is higher (beside the principal's smart-board card).
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  auto* row = new QHBoxLayout(this);
  const int pad = compact ? AppSpace::m : AppSpace::l;
  row->setContentsMargins(pad, pad, pad, pad);
  row->setSpacing(compact ? AppSpace::s : AppSpace::m);
  const int symbol = compact ? kSirenSymbolCompact : kSirenSymbolFull;
  m_symbol = new AppIconView(AppIcons::warning,
                             {.size = static_cast<qreal>(symbol), .color = SchoolBellLook::onSiren}, this);
  m_symbol->setObjectName(QStringLiteral("sirenSymbol"));
  row->addWidget(m_symbol, 0, Qt::AlignVCenter);
  // Takes the symbol's size and the next place in the row. _setBusy shows just one of the two, so
  // the circle appears where the symbol was.
  m_progress = new CircularProgress(AppColors::color(SchoolBellLook::onSiren), symbol, 3, this);
  m_progress->setObjectName(QStringLiteral("sirenProgress"));
  m_progress->hide();
  row->addWidget(m_progress, 0, Qt::AlignVCenter);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(AppSpace::xxs);
  // This stretch and the one after the subtitle keep the two texts in the middle when the row
  // makes the card higher than it asks.
  texts->addStretch(1);
  // Painted texts: a label inside a button would take the button's text colour.
  // The title stays a quarter above the subtitle also where the board mode lifts all small text to
  // one size.
  const AppTypeRole titleRole = (compact ? AppType::bodyLarge : AppType::title).weighted(800);
  auto* title = new BrandText(
      BiText("EMERGENCY", "आपातकाल"),
      [titleRole](const QWidget* w) {
        // With a caption of 12 pixels the floor is 15: a title of 14 is drawn at 15, while one of
        // 20 stays at 20.
        return AppFonts::font(
            qMax(AppFonts::pixelSize(w, titleRole), AppFonts::pixelSize(w, AppType::caption) * 1.25), titleRole.weight);
      },
      AppColors::color(SchoolBellLook::onSiren), 1, 0, this);
  title->setObjectName(QStringLiteral("sirenTitle"));
  texts->addWidget(title);
  // Two lines where the panel is narrow, rather than a cut sentence.
  m_subtitle = new BrandText(BiText(), AppType::caption, AppColors::color(SchoolBellLook::onSiren), 2, 0, this);
  m_subtitle->setObjectName(QStringLiteral("sirenSubtitle"));
  texts->addWidget(m_subtitle);
  texts->addStretch(1);
  row->addLayout(texts, 1);
  connect(this, &QAbstractButton::clicked, this, [this] { _openSheet(); });
  // Comes last because it uses the symbol, the circle and the subtitle made above; it also gives
  // the subtitle its first text.
  _setBusy(false);
}

AppBottomSheet* EmergencySirenButton::sheet() const {
  return m_sheet.data();
}

QString EmergencySirenButton::subtitle() const {
  return m_subtitle->text();
}

// The one place that changes m_busy, so the flag, the symbol, the cursor and the subtitle stay in
// step. The button is not disabled: _openSheet and _fire turn taps away by reading the flag.
void EmergencySirenButton::_setBusy(bool busy) {
  m_busy = busy;
  m_symbol->setVisible(!busy);
  m_progress->setVisible(busy);
  setCursor(busy ? Qt::ArrowCursor : Qt::PointingHandCursor);
  if (busy) {
    m_subtitle->setText(BiText("Announcing…", "घोषणा हो रही है…"));
  } else if (m_compact) {
    m_subtitle->setText(BiText("Siren + announcement", "सायरन + घोषणा"));
  } else {
    m_subtitle->setText(
        BiText("Tap for siren + school-wide announcement", "सायरन + पूरे विद्यालय में घोषणा के लिए दबाएँ"));
  }
  // The new subtitle can change the size the card asks for, and the focus ring depends on the busy
  // state, so both layout and painting are requested.
  updateGeometry();
  update();
}

void EmergencySirenButton::_openSheet() {
  // A second tap while the sheet is open does nothing, so there is at most one sheet for this
  // card.
  if (m_busy || m_sheet) return;
  QWidget* page = window();
  if (!page) return;
  // The sheet is made on the window and not on the card, so its callbacks may run after the card
  // is deleted; the pointer is null then.
  QPointer<EmergencySirenButton> self(this);
  auto* sheet = new EmergencySheet(
      page, m_customText,
      [self](AppBottomSheet* from, const QString& text) {
        if (self) {
          self->_fire(from, text);
        } else {
          // With the card gone no emergency starts; the sheet only closes.
          from->dismiss();
        }
      },
      [self](const QString& text) {
        if (self) self->m_customText = text;
      });
  m_sheet = sheet;
  // A closed sheet is deleted later; the next tap may open a new one at once.
  connect(sheet, &AppBottomSheet::closed, this, [this] { m_sheet = nullptr; });
  // Opened after m_sheet is set and the closed signal is connected, so that even an early close is
  // noticed.
  sheet->open();
}

// The sheet closes in any case. If the card is already busy, the text is dropped and not queued
// for later.
void EmergencySirenButton::_fire(AppBottomSheet* sheet, const QString& text) {
  if (sheet) sheet->dismiss();
  if (m_busy) return;
  // Set before the task is made: a QCoro task runs at once up to its first suspension, and the
  // card must already refuse taps during that stretch.
  _setBusy(true);
  SchoolAnnouncementService& bell = m_container.read(schoolAnnouncementServiceProvider);
  QCoro::Task<std::optional<QString>> emergency = bell.announceEmergency(text);
  kit::detached(_await(QPointer<EmergencySirenButton>(this), std::move(emergency)),
                QStringLiteral("EmergencySirenButton"));
}

// Static, with a QPointer in place of `this`, because the card can be deleted while the coroutine
// waits. The task is taken by value, so the coroutine owns it until it ends.
QCoro::Task<> EmergencySirenButton::_await(QPointer<EmergencySirenButton> button,
                                           QCoro::Task<std::optional<QString>> emergency) {
  // An exception is held here and thrown again at the end, so the card leaves its busy state on
  // success and on failure alike.
  std::exception_ptr failure;
  std::optional<QString> unheard;
  try {
    unheard = co_await std::move(emergency);
  } catch (...) {
    failure = std::current_exception();
  }
  // Tested after the wait, since the card may have gone in the meantime. After an exception
  // `unheard` is still empty: the busy state ends and no snack bar appears.
  if (button) {
    button->_setBusy(false);
    // A siren nobody heard is no alarm: whoever pressed it must know at once.
    if (unheard)
      AppSnackBar::show(button, SchoolAnnouncementService::unheardMessage(*unheard),
                        {.background = AppColors::color(AppColors::danger)});
  }
  // The failure is not this card's to handle: it goes on to the detached work's report.
  if (failure) std::rethrow_exception(failure);
}

QSize EmergencySirenButton::sizeHint() const {
  return layout()->sizeHint();
}

QSize EmergencySirenButton::minimumSizeHint() const {
  return {layout()->minimumSize().width(), sizeHint().height()};
}

void EmergencySirenButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // A pen paints half its width to each side of the line. With a border of 2 the box moves in by
  // 1, so the outer half is not cut off at the card's edge.
  const qreal inset = kSirenBorderWidth / 2;
  const QRectF box = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
  p.setPen(QPen(AppColors::color(SchoolBellLook::sirenBorder), kSirenBorderWidth));
  p.setBrush(AppColors::color(SchoolBellLook::sirenFill));
  p.drawRoundedRect(box, AppRadius::m, AppRadius::m);
  // The ring lies 2 inside the box with a radius smaller by the same 2, so its corners run
  // parallel to the border. A busy card shows none, as it takes no taps.
  if (hasFocus() && !m_busy) {
    p.setPen(QPen(AppColors::color(AppColors::focusRing), 2));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(box.adjusted(2, 2, -2, -2), AppRadius::m - 2, AppRadius::m - 2);
  }
}
