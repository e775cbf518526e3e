/*
 * Turns the colour tokens into the three things a Qt application is themed with: a palette, a set
 * of text styles and a style sheet. AppTheme::light gathers them in an AppThemeData without
 * touching the application, and apply then installs them. The palette and the sheet are built from
 * the same tokens, so a change to a token reaches both. Style sheet colours are written as
 * placeholders and filled in by text replacement when the theme is built.
 */
#include "core/theme/app_theme.h"

#include "core/theme/app_tokens.h"
#include "core/theme/app_fonts.h"

#include <QApplication>
#include <QToolTip>

using namespace AppColors;

namespace {

// Gives #rrggbb and drops the alpha byte: 0xFF1565C0 becomes #1565c0. Use it for opaque tokens
// only; a translucent one goes through AppColors::css.
QString hex(QRgb c) {
  return QColor::fromRgba(c).name(QColor::HexRgb);
}

QString buildStyleSheet() {
  // Some lengths depend on each other. A focused field's border grows from 1px to 2px, so its
  // padding shrinks from 14px 16px to 13px 15px; both add up to 15px and 17px, and the text does
  // not move. The slider handle is 18px high on a 4px groove, so a margin of -7px, (18 - 4) / 2,
  // centres it. The variant selectors read a dynamic property: a button whose variant changes
  // after it was styled has to be polished again to show it.
  QString css = QStringLiteral(R"(
QMainWindow, QDialog { background: %PAGE%; }
QDialog { background: %SURFACE%; }
QToolTip { background: %INVERSE%; color: white; border: none; border-radius: 8px; padding: 6px 8px; font-size: 13px; }

QPushButton { background: %PRIMARY%; color: white; border: none; border-radius: 12px;
  min-width: 72px; min-height: 24px; padding: 12px 24px; font-size: 15px; font-weight: 600; }
QPushButton:hover { background: %PRIMARY_RAISED%; }
QPushButton:pressed { background: %PRIMARY_PRESSED%; }
QPushButton:disabled { background: %FIELD%; color: %DISABLED%; }
QPushButton[variant="outlined"] { background: transparent; color: %PRIMARY%; border: 1.5px solid %PRIMARY%; }
QPushButton[variant="outlined"]:disabled { color: %DISABLED%; border-color: %FIELD%; }
QPushButton[variant="text"] { background: transparent; color: %PRIMARY_INK%; min-width: 24px; padding: 12px 12px; }
QPushButton[variant="text"]:hover { background: %PRIMARY_TINT%; }
QPushButton[variant="text"]:disabled { color: %DISABLED%; }
QToolButton { color: %PRIMARY%; background: transparent; border: none; border-radius: 24px; min-width: 48px; min-height: 48px; }
QToolButton:hover { background: %PRIMARY_TINT%; }

QLineEdit, QTextEdit, QPlainTextEdit, QSpinBox, QDoubleSpinBox, QComboBox, QDateEdit, QTimeEdit {
  background: %FIELD%; color: %ON%; border: 1px solid %OUTLINE%; border-radius: 8px;
  padding: 14px 16px; font-size: 14px; selection-background-color: %PRIMARY%; }
QLineEdit:focus, QTextEdit:focus, QPlainTextEdit:focus, QSpinBox:focus, QDoubleSpinBox:focus,
QComboBox:focus, QDateEdit:focus, QTimeEdit:focus { border: 2px solid %PRIMARY%; padding: 13px 15px; }
QLineEdit:disabled, QTextEdit:disabled, QComboBox:disabled { color: %DISABLED%; }

QCheckBox, QRadioButton { color: %ON%; font-size: 14px; spacing: 10px; min-height: 48px; }
QCheckBox::indicator { width: 18px; height: 18px; border: 1.5px solid %OUTLINE%; border-radius: 3px; background: white; }
QCheckBox::indicator:checked { background: %PRIMARY%; border-color: %PRIMARY%; }
QRadioButton::indicator { width: 18px; height: 18px; border: 2px solid %OUTLINE%; border-radius: 10px; background: white; }
QRadioButton::indicator:checked { border-color: %PRIMARY%; background: qradialgradient(cx:0.5, cy:0.5, radius:0.5,
  fx:0.5, fy:0.5, stop:0 %PRIMARY%, stop:0.45 %PRIMARY%, stop:0.5 white, stop:1 white); }

QTabBar::tab { color: %SECONDARY_TEXT%; font-size: 13px; font-weight: 500; padding: 12px 16px;
  border: none; border-bottom: 3px solid transparent; background: transparent; min-height: 24px; }
QTabBar::tab:selected { color: %PRIMARY_INK%; font-weight: 600; border-bottom: 3px solid %PRIMARY%; }

QSlider { min-height: 32px; }
QSlider::groove:horizontal { height: 4px; background: %FIELD%; border-radius: 2px; }
QSlider::sub-page:horizontal { height: 4px; background: %PRIMARY%; border-radius: 2px; }
QSlider::handle:horizontal { background: %PRIMARY%; width: 18px; height: 18px; margin: -7px 0; border-radius: 9px; }
QSlider::handle:horizontal:disabled, QSlider::sub-page:horizontal:disabled { background: %DISABLED%; }

QProgressBar { background: %FIELD%; border: none; border-radius: 4px; min-height: 8px; max-height: 8px; text-align: center; color: transparent; }
QProgressBar::chunk { background: %PRIMARY%; border-radius: 4px; }

QFrame[frameShape="4"], QFrame[frameShape="5"] { color: %VARIANT%; background: %VARIANT%; max-height: 1px; border: none; }
QListView, QTreeView, QTableView { background: %SURFACE%; color: %ON%; border: 1px solid %VARIANT%; border-radius: 12px; }
QListView::item { padding: 10px 8px; }
QHeaderView::section { background: %FIELD%; color: %SECONDARY_TEXT%; border: none; padding: 8px; font-weight: 600; }
QMenu { background: %SURFACE%; border: 1px solid %VARIANT%; border-radius: 8px; padding: 4px; }
QMenu::item { padding: 10px 20px; color: %ON%; border-radius: 6px; }
QMenu::item:selected { background: %CHIP%; }
QScrollArea { background: transparent; border: none; }
)");
  // A placeholder used in the sheet needs an entry here, or it stays in the text as it is.
  // primaryTint has alpha 0x14 and so becomes rgba(21, 101, 192, 20). The call needs its
  // AppColors:: prefix because the local variable css hides the function of that name.
  const std::pair<const char*, QString> values[] = {
      {"%PAGE%", hex(pageBackground)},
      {"%SURFACE%", hex(surface)},
      {"%INVERSE%", hex(inverseSurface)},
      {"%PRIMARY%", hex(primary)},
      {"%PRIMARY_INK%", hex(primaryInk)},
      {"%PRIMARY_RAISED%", hex(primaryRaised)},
      {"%PRIMARY_PRESSED%", hex(primaryPressed)},
      {"%PRIMARY_TINT%", AppColors::css(primaryTint)},
      {"%FIELD%", hex(fieldFill)},
      {"%DISABLED%", hex(disabledText)},
      {"%OUTLINE%", hex(outline)},
      {"%VARIANT%", hex(outlineVariant)},
      {"%ON%", hex(onSurface)},
      {"%SECONDARY_TEXT%", hex(secondaryText)},
      {"%CHIP%", hex(chipFill)},
  };
  // The closing percent sign makes the order of the entries irrelevant: %PRIMARY% does not match
  // inside %PRIMARY_INK%.
  for (const auto& [key, value] : values) css.replace(QLatin1String(key), value);
  return css;
}

QPalette buildPalette() {
  QPalette p;
  // Without a colour group, setColor sets the role for the active, inactive and disabled groups
  // together.
  const auto set = [&p](QPalette::ColorRole role, QRgb c) { p.setColor(role, QColor::fromRgba(c)); };
  set(QPalette::Window, pageBackground);
  set(QPalette::WindowText, onSurface);
  set(QPalette::Base, surface);
  set(QPalette::AlternateBase, fieldFill);
  set(QPalette::Text, onSurface);
  set(QPalette::PlaceholderText, disabledText);
  set(QPalette::Button, primary);
  set(QPalette::ButtonText, surface);
  set(QPalette::Highlight, primary);
  set(QPalette::HighlightedText, surface);
  set(QPalette::ToolTipBase, inverseSurface);
  set(QPalette::ToolTipText, surface);
  set(QPalette::Link, primaryInk);
  set(QPalette::Mid, outline);
  set(QPalette::Midlight, outlineVariant);
  set(QPalette::Light, surface);
  set(QPalette::Dark, secondaryText);
  // The disabled colours have to follow the calls above, which also write the disabled group and
  // would overwrite them.
  p.setColor(QPalette::Disabled, QPalette::Text, QColor::fromRgba(disabledText));
  p.setColor(QPalette::Disabled, QPalette::WindowText, QColor::fromRgba(disabledText));
  p.setColor(QPalette::Disabled, QPalette::ButtonText, QColor::fromRgba(disabledText));
  p.setColor(QPalette::Disabled, QPalette::Button, QColor::fromRgba(fieldFill));
  return p;
}

}  // namespace

// Carries over size and weight only; code that draws with the style applies its line height and
// colour itself.
QFont TextStyle::font() const {
  return AppFonts::font(size, weight);
}

AppThemeData AppTheme::light() {
  AppThemeData t;
  t.palette = buildPalette();
  const QColor text = QColor::fromRgba(onSurface);
  // Each AppTextStyle value needs an entry, because AppThemeData::text looks it up with at(),
  // which throws when the key is absent. The fields are size, weight, line height factor and
  // colour: displaySmall has lines of 32 * 1.25 = 40 pixels.
  t.textStyles = {
      {AppTextStyle::displaySmall, {32, 700, 1.25, text}},
      {AppTextStyle::headlineMedium, {26, 700, 1.3, text}},
      {AppTextStyle::titleLarge, {20, 700, 1.35, text}},
      {AppTextStyle::titleMedium, {17, 600, 1.4, text}},
      {AppTextStyle::bodyLarge, {16, 500, 1.5, text}},
      {AppTextStyle::bodyMedium, {14, 400, 1.45, text}},
      {AppTextStyle::labelLarge, {15, 600, 1.2, text}},
      {AppTextStyle::labelMedium, {13, 600, 1.3, text}},
      {AppTextStyle::labelSmall, {12, 500, 1.3, QColor::fromRgba(secondaryText)}},
  };
  t.styleSheet = buildStyleSheet();
  return t;
}

// Needs a filled theme such as light() returns: on a default-constructed one the lookup of
// bodyMedium throws, after the palette has already been changed.
void AppThemeData::apply(QApplication& app) const {
  // Comes before the default font is requested below, so that the fonts are there when it is.
  AppFonts::ensureLoaded();
  app.setPalette(palette);
  // Tooltips keep a palette of their own, which the application's palette does not replace.
  QToolTip::setPalette(palette);
  app.setFont(text(AppTextStyle::bodyMedium).font());
  app.setStyleSheet(styleSheet);
}
