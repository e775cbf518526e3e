/*
 * Puts a plain text editor into a form field and fixes its height to a number of text lines. A
 * window resize recomputes font size, padding and height through _restyle, while a language change
 * only renews the hint through _retranslate.
 */
#include "shared/widgets/text_area.h"

#include "core/theme/app_fonts.h"
#include "core/ui/window_resize_watcher.h"

#include <QFontMetricsF>
#include <QPlainTextEdit>

#include <cmath>

namespace {
// Padding, border and the document's own margin around the text lines.
constexpr int kTextAreaPadY = 6;
// Adds up to 24 px: 12 of padding, 2, 8 and 2.
constexpr int kTextAreaFrame = 2 * kTextAreaPadY + 2 + 2 * 4 + 2;
}  // namespace

// The base class is initialised first, so it reads the options before they are moved into
// m_options.
TextArea::TextArea(Options options, QWidget* parent)
    : FormField(options.label, options.surface, options.name, parent), m_options(std::move(options)) {
  m_edit = new QPlainTextEdit;
  if (!m_options.name.isEmpty()) m_edit->setObjectName(m_options.name);
  m_edit->setTabChangesFocus(true);
  setInput(m_edit);
  setFocusProxy(m_edit);
  connect(&AppLocale::hindiListenable(), &AppLocale::changed, this, [this] { _retranslate(); });
  new WindowResizeWatcher(this, [this] { _restyle(); });
  _restyle();
  _retranslate();
}

QString TextArea::text() const {
  return m_edit->toPlainText();
}

void TextArea::setText(const QString& text) {
  m_edit->setPlainText(text);
}

void TextArea::_retranslate() {
  m_edit->setPlaceholderText(m_options.hint.text());
}

void TextArea::_restyle() {
  // The theme's field rule sets the font size and a padding meant for one line; this one replaces both.
  const QFont font = AppFonts::font(this, m_options.role);
  const QString css = QStringLiteral(
                          "QPlainTextEdit { font-size: %1px; padding: %2px 12px; }"
                          " QPlainTextEdit:focus { padding: %3px 11px; }")
                          .arg(qRound(AppFonts::pixelSize(this, m_options.role)))
                          .arg(kTextAreaPadY)
                          .arg(kTextAreaPadY - 1);
  // Setting a style sheet makes Qt polish the widget again, so an unchanged one is skipped.
  if (css != m_edit->styleSheet()) m_edit->setStyleSheet(css);
  const qreal lineHeight = QFontMetricsF(font).lineSpacing();
  // At least one line is shown even if lines is 0. Two lines of 22.5 px give 45 + 24 = 69 px.
  m_edit->setFixedHeight(static_cast<int>(std::ceil(lineHeight * qMax(1, m_options.lines))) + kTextAreaFrame);
}
