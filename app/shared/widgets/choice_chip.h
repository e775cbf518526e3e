#pragma once

#include "core/l10n/bi_text.h"
#include "core/theme/app_icon.h"
#include "core/theme/app_tokens.h"

#include <QAbstractButton>
#include <QRgb>

#include <optional>

class QPainter;

// The colours of a chip in one state. Zero means "as another field": a hover fill of 0 keeps the
// fill, an icon of 0 takes the text's colour, a border of 0 draws none.
struct ChoiceChipColors {
  QRgb fill = AppColors::chipFill;
  QRgb text = AppColors::primaryInk;
  QRgb border = 0;
  QRgb hoverFill = 0;
  QRgb icon = 0;
  int weight = 600;
  qreal borderWidth = 1;

  // A chip in one colour: `ink` for label, icon and (at `ring`, 0 for none) its border, on a tint of
  // `fill` of it that grows to `hover` under the pointer.
  static ChoiceChipColors tinted(QRgb ink, qreal fill, qreal hover, qreal ring, int weight = 600);
};

// How a choice chip looks: its colours when chosen and when not, the optional icon before the label,
// its corners, height and side room. The defaults are the theme's chip.
struct ChoiceChipOptions {
  ChoiceChipColors idle = {};
  ChoiceChipColors selected = {.fill = AppColors::primary, .text = AppColors::onDark};
  std::optional<AppIcon> icon = std::nullopt;
  qreal iconSize = 16;
  int iconSlot = 16;  // the room the icon takes, then `iconGap` before the label
  int iconGap = 4;
  AppTypeRole font = AppType::label;
  // Corner radius; below 0 the ends are round (a pill).
  qreal radius = -1;
  int height = 32;
  // Room above and below the label when the text is larger than the height allows.
  int textRoom = 0;
  int paddingLeft = 12;
  int paddingRight = 12;
  bool centred = false;    // the label centred in the chip, else after the icon on the left
  bool expanding = false;  // takes the row's free width (two equal chips side by side)
  int minimumWidth = 0;
  bool focusRing = false;  // a ring while it has the keyboard focus (saffron: on the dark login card)
  QRgb focusRingColor = AppColors::focusRing;
  Qt::FocusPolicy focus = Qt::StrongFocus;
  // A mark after the label while chosen (a check), `iconGap` after it.
  std::optional<AppIcon> selectedMark = std::nullopt;
  qreal markSize = 15;
  // The icon over the label, both centred; such chips share their row equally (a row of modes).
  bool stacked = false;
  // Shown, not pressed: no pointer, no focus, no hover (a chip that only tells something).
  bool passive = false;
  QString name = {};
};

// The one chip of the app: a rounded label, optionally with an icon, that is chosen or not. Its label
// follows the language; a chip made without a label shows the text set on it (a speed).
class ChoiceChip : public QAbstractButton {
  Q_OBJECT
 public:
  using Options = ChoiceChipOptions;

  explicit ChoiceChip(BiText label, Options options = {}, QWidget* parent = nullptr);

  QString label() const { return text(); }
  void setLabel(BiText label);
  // Everything the chip looks like at once (a chip that stands for one of two things).
  void setOptions(Options options);
  void setSelected(bool selected);
  bool isSelected() const { return m_selected; }
  const Options& options() const { return m_options; }
  // The colours painted now.
  const ChoiceChipColors& colors() const { return m_selected ? m_options.selected : m_options.idle; }
  // Whether the focus ring shows: the chip has the focus and it came from the keyboard (a tab or a
  // shortcut), not from a window opening or a click.
  bool showsFocusRing() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;

 private:
  QFont _font() const;
  void _retranslate();
  void _applyOptions();
  qreal _markRoom() const;
  void _paintStacked(QPainter& painter, const ChoiceChipColors& look);

  BiText m_label;
  Options m_options;
  bool m_selected = false;
  bool m_keyboardFocus = false;
};
