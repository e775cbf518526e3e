/*
 * Wraps a line edit in a form field and adds optional side buttons and password hiding. The
 * options are kept, because _restyle and _retranslate rebuild the look and the texts from them
 * whenever the window or the language changes. The edit's echo mode is the one record of whether
 * the text is hidden; the eye button's icon and tooltip are derived from it.
 */
#include "shared/widgets/text_field.h"

#include "core/theme/app_fonts.h"
#include "core/ui/ui_scale.h"
#include "core/ui/window_resize_watcher.h"
#include "shared/widgets/line_edit_side.h"

#include <QLineEdit>
#include <QToolButton>

namespace {
constexpr int kSideIconBox = 48;
constexpr int kSideGlyph = 40;
}  // namespace

// The base class takes its label, surface and name before the options are moved into m_options.
TextField::TextField(Options options, QWidget* parent)
    : FormField(options.label, options.surface, options.name, parent), m_options(std::move(options)) {
  m_edit = new QLineEdit;
  if (!m_options.name.isEmpty()) m_edit->setObjectName(m_options.name);
  setInput(m_edit);
  setFocusProxy(m_edit);
  if (m_options.leading) {
    // The leading icon is decoration only, so it is added as not clickable.
    addLineEditSideButton(
        m_edit, m_options.leading->icon(kSideIconBox, AppColors::color(AppColors::secondaryText), kSideGlyph),
        LineEditSide::leading, /*clickable=*/false);
  }
  if (m_options.password) {
    m_edit->setEchoMode(QLineEdit::Password);
    if (m_options.revealButton) {
      m_reveal = addLineEditSideButton(m_edit, {}, LineEditSide::trailing);
      // A field named pin gets an eye button named pinEye.
      m_reveal->setObjectName(m_options.name.isEmpty() ? QStringLiteral("passwordEye")
                                                       : m_options.name + QStringLiteral("Eye"));
      // Must be set before the first _restyle below, which picks the right padding from it.
      m_trailing = true;
      connect(m_reveal, &QToolButton::clicked, this, [this] { setTextHidden(!isTextHidden()); });
    }
  }
  connect(&AppLocale::hindiListenable(), &AppLocale::changed, this, [this] { _retranslate(); });
  new WindowResizeWatcher(this, [this] { _restyle(); });
  // The handlers above run only on later changes, so the first styling and texts are applied here.
  _restyle();
  _retranslate();
}

QString TextField::text() const {
  return m_edit->text();
}

void TextField::setText(const QString& text) {
  m_edit->setText(text);
}

void TextField::setHint(BiText hint) {
  m_options.hint = std::move(hint);
  _retranslate();
}

bool TextField::isTextHidden() const {
  return m_edit->echoMode() != QLineEdit::Normal;
}

void TextField::setTextHidden(bool hidden) {
  m_edit->setEchoMode(hidden ? QLineEdit::Password : QLineEdit::Normal);
  // The echo mode is already changed here, so the eye button gets the icon and tooltip of the new
  // state.
  _retranslate();
}

QToolButton* TextField::addTrailingButton(AppIcon icon, BiText tooltip) {
  auto* button = addLineEditSideButton(
      m_edit, icon.icon(kSideIconBox, AppColors::color(AppColors::secondaryText), kSideGlyph),
      LineEditSide::trailing);
  button->setToolTip(tooltip.text());
  m_trailing = true;
  // The first trailing button narrows the right padding from 16 to 8 px, so the style sheet has to
  // be rebuilt.
  _restyle();
  return button;
}

void TextField::_retranslate() {
  m_edit->setPlaceholderText(m_options.hint.text());
  if (m_reveal) {
    // Crossed eye while the text is hidden.
    const bool hidden = isTextHidden();
    m_reveal->setIcon((hidden ? AppIcons::visibilityOff : AppIcons::visibility)
                          .icon(kSideIconBox, AppColors::color(AppColors::secondaryText), kSideGlyph));
    m_reveal->setToolTip(hidden ? ::tr("Show password", "पासवर्ड दिखाएँ")
                                : ::tr("Hide password", "पासवर्ड छिपाएँ"));
  }
}

void TextField::_restyle() {
  // The theme's field rule sets the font size; this one replaces it with the role's size, and keeps
  // room for side buttons (whose own margins are set by addLineEditSideButton).
  const int px = qRound(AppFonts::pixelSize(this, m_options.role));
  // With a side button the right padding is 8 px, or 7 when focused; without one it is 16 and 15.
  const int right = m_trailing ? 8 : 16;
  // A button height of 40 gives 42, raised to 50; a height of 56 gives 58. The style sheet's
  // min-height leaves out the border, so it asks for 4 px less than the widget's own minimum.
  const int minHeight = qMax(50, qRound(UiScale::buttonHeight(this)) + 2);
  // The focused border is a pixel wider; the padding gives that pixel back so the text stays put.
  QString css = QStringLiteral(
                    "QLineEdit { font-size: %1px; padding: 0px %2px 0px 16px; min-height: %3px; }"
                    " QLineEdit:focus { padding: 0px %4px 0px 15px; }")
                    .arg(px)
                    .arg(right)
                    .arg(minHeight - 4)
                    .arg(right - 1);
  // Every character of a hidden text shows as the same dot.
  if (m_options.password) css += QStringLiteral(" QLineEdit { lineedit-password-character: 9679; }");
  // An unchanged sheet is not set again, which spares Qt polishing the widget on every window
  // resize.
  if (css != m_edit->styleSheet()) m_edit->setStyleSheet(css);
  m_edit->setMinimumHeight(minHeight);
}
