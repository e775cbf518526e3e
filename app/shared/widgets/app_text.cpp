/*
 * Keeps the font and text of a label in step with the language, the window and the parent.
 * Language changes, window resizes, reparenting, showing, setText() and setRole() all end in
 * _apply(), which derives both anew from the stored text and options. Colour takes a separate path
 * through the palette in setColor().
 */
#include "shared/widgets/app_text.h"

#include "core/theme/app_fonts.h"
#include "core/ui/window_resize_watcher.h"

#include <QEvent>

AppText::AppText(BiText text, AppTextOptions options, QWidget* parent)
    : QLabel(parent), m_text(std::move(text)), m_options(std::move(options)) {
  if (!m_options.name.isEmpty()) setObjectName(m_options.name);
  setTextFormat(Qt::PlainText);
  setWordWrap(m_options.wrap);
  setAlignment(m_options.align);
  if (m_options.selectable) setTextInteractionFlags(Qt::TextSelectableByMouse);
  setColor(m_options.color);
  connect(&AppLocale::hindiListenable(), &AppLocale::changed, this, [this] { _apply(); });
  // The display mode may follow the window's width.
  new WindowResizeWatcher(this, [this] { _apply(); });
  _apply();
}

void AppText::setText(BiText text) {
  m_text = std::move(text);
  _apply();
}

void AppText::setColor(QRgb color) {
  m_options.color = color;
  QPalette pal = palette();
  pal.setColor(QPalette::WindowText, AppColors::color(color));
  pal.setColor(QPalette::Text, AppColors::color(color));
  setPalette(pal);
}

void AppText::setRole(AppTypeRole role) {
  m_options.role = role;
  _apply();
}

void AppText::_apply() {
  QFont f = AppFonts::font(this, m_options.role);
  f.setItalic(m_options.italic);
  f.setStrikeOut(m_options.strikeOut);
  if (m_options.letterSpacing != 0) f.setLetterSpacing(QFont::AbsoluteSpacing, m_options.letterSpacing);
  // _apply() runs on many triggers, so font and text are set only when they differ, which spares
  // needless layout work.
  if (f != font()) setFont(f);
  const QString shown = m_text.text();
  // The base version is called because the setText() of this class would call _apply() again.
  if (shown != QLabel::text()) QLabel::setText(shown);
}

void AppText::changeEvent(QEvent* event) {
  // A move into a scaled frame changes the text scale.
  if (event->type() == QEvent::ParentChange) _apply();
  QLabel::changeEvent(event);
}

void AppText::showEvent(QShowEvent* event) {
  // Refreshed before the base class handles the event, so the label appears with its current font
  // and text.
  _apply();
  QLabel::showEvent(event);
}
