#pragma once

#include "core/l10n/bi_text.h"
#include "core/theme/app_icon.h"
#include "core/theme/app_tokens.h"

#include <QAbstractButton>
#include <QRgb>

#include <functional>

// What a press shows under the pointer: a wash of the icon's own colour, the light wash of the dark
// video surfaces, a lighter fill (a filled button), or nothing.
enum class IconButtonHover { wash, onDark, lighten, none };

// How an icon button looks. The defaults are a round tool-strip button; each field names one thing
// the variants differ in (fill, ring, hover, sizes), so a variant is a set of options, not a class.
struct IconButtonOptions {
  QRgb selectedColor = AppColors::primary;     // the icon while selected
  QRgb selectedWash = AppColors::primaryWash;  // behind the icon while selected
  QRgb color = AppColors::idleIcon;            // the icon while not selected
  QRgb fill = 0;     // a fill always behind the icon (0: none)
  QRgb outline = 0;  // a ring around it (0: none)
  qreal outlineWidth = 1;
  // Corners of the painted box; below 0 it is a circle.
  qreal radius = -1;
  // A ring in this colour while it has the keyboard focus (0: none).
  QRgb focusRing = 0;
  IconButtonHover hover = IconButtonHover::wash;
  qreal iconSize = 24;
  qreal boxSize = 40;
  // Room between the widget's edge and the painted circle.
  qreal inset = 0;
  // Fixed to its box (players, the volume control) rather than stretchable by a layout.
  bool fixedSize = false;
  Qt::FocusPolicy focus = Qt::TabFocus;
  // Without an action the button is disabled and its icon greyed (the e-book transport).
  bool disableWithoutAction = false;
  // The label beside the icon on a full-width rounded box tinted in `color` (a card's quick action).
  bool labelShown = false;
  QString name = {};
};

// The one icon button of the app: an icon, its label as tooltip and accessible name (in the language
// shown now), an action on a press and a selected state shown by its colours. A plain text (no pair)
// shows as it is in both languages.
class IconButton : public QAbstractButton {
  Q_OBJECT
 public:
  using Options = IconButtonOptions;

  IconButton(AppIcon icon, BiText label, std::function<void()> action, Options options = {},
             QWidget* parent = nullptr);

  AppIcon icon() const { return m_icon; }
  void setIcon(AppIcon icon);
  QString label() const { return m_label.text(); }
  void setLabel(BiText label);
  // Icon, label and icon colour at once (a button that stands for one of two things).
  void setLook(AppIcon icon, BiText label, QRgb color);
  void setAction(std::function<void()> action);
  bool hasAction() const { return static_cast<bool>(m_action); }
  const Options& options() const { return m_options; }
  void setOptions(const Options& options);

  void setSelected(bool selected);
  bool isSelected() const { return m_selected; }
  // The icon's colour as painted now.
  QRgb iconColor() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void _applyOptions();
  void _retranslate();
  void _paintLabelled(QPainter& painter);

  AppIcon m_icon;
  BiText m_label;
  std::function<void()> m_action;
  Options m_options;
  bool m_selected = false;
};
