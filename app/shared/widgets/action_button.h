#pragma once

#include "core/theme/app_icon.h"
#include "core/l10n/bi_text.h"
#include "shared/widgets/clock_ticker.h"

#include <QAbstractButton>

#include <functional>
#include <optional>

enum class AppButtonVariant { filled, outlined, text };

// The colour a button is painted in: the brand blue, the saffron, success, warning or danger role, or (for a
// text button on the dark brand surfaces) the light link colour.
enum class ButtonTone { brand, saffron, success, warning, danger, onDark, teal };

// How a button of the family looks and starts; written with designated initialisers:
//   new CommonPrimaryButton(BiText("Save", "सहेजें"), [this] { save(); }, {.fullWidth = true, .icon =
//   AppIcons::save});
struct ButtonOptions {
  // Starts with the spinner in place of the label (taps ignored by the kinds that block while loading).
  bool loading = false;
  // While loading, the label stays and the spinner takes the icon's place ("Syncing…" beside it).
  bool labelWhileLoading = false;
  // Takes the row's whole width instead of its label's.
  bool fullWidth = false;
  std::optional<AppIcon> icon = std::nullopt;
  ButtonTone tone = ButtonTone::brand;
  // A feature's own colour (from its look) in place of the tone's.
  std::optional<QRgb> ink = std::nullopt;
  // The icon in a tone of its own (a mark that something is still missing); none: the label's colour.
  std::optional<ButtonTone> iconTone = std::nullopt;
  // Height of the visible button; 0 keeps the display mode's button height.
  qreal height = 0;
  // Which button AppButton shows (the other kinds are one variant each).
  AppButtonVariant variant = AppButtonVariant::filled;
};

// The colour of `tone`.
QColor buttonToneColor(ButtonTone tone);

// What the action buttons share: label, optional icon, an action (none means disabled), a loading state
// with a spinner, full width, the display mode's height and font, and a width that eases over 150 ms.
class ActionButton : public QAbstractButton {
  Q_OBJECT
 public:
  // Room around the visible button for the raised button's shadow; the same for every kind so that
  // buttons side by side line up.
  static QMargins outerMargins() { return {4, 2, 4, 6}; }

  void setLabel(BiText label);
  QString label() const { return m_label.text(); }
  // Label, icon and tone at once (a button that stands for one of two things: play and pause).
  void setLook(BiText label, std::optional<AppIcon> icon, ButtonTone tone);
  void setAction(std::function<void()> action);
  bool hasAction() const { return static_cast<bool>(m_action); }
  void setLoading(bool loading);
  bool isLoading() const { return m_loading; }
  void setIconTone(std::optional<ButtonTone> tone);
  bool isFullWidth() const { return m_options.fullWidth; }
  const ButtonOptions& options() const { return m_options; }
  // The colour of the button's tone (or its own ink).
  QColor toneColor() const {
    return m_options.ink ? QColor::fromRgba(*m_options.ink) : buttonToneColor(m_options.tone);
  }
  // The visible button inside the outer margins.
  QRectF buttonRect() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  ActionButton(BiText label, std::function<void()> action, ButtonOptions options, QWidget* parent);

  // Whether taps do nothing while loading (the text variant and the primary button) or still run.
  virtual bool loadingBlocksTaps() const { return true; }
  virtual bool disabledWithoutAction() const { return true; }
  virtual qreal minWidth() const { return 120; }
  virtual qreal minHeight() const;
  virtual qreal padX() const { return 20; }
  virtual qreal spinnerSize() const { return 22; }
  virtual QFont labelFont() const;
  // Paints spinner or icon and label centred in `box`.
  void paintContent(QPainter& painter, const QRectF& box, const QColor& color);
  qreal spinnerTurns() const;
  void paintEvent(QPaintEvent* event) override = 0;

 private:
  qreal contentWidth() const;
  void _contentChanged();
  void _run();

  BiText m_label;
  std::function<void()> m_action;
  ButtonOptions m_options;
  bool m_loading;
  ClockTween m_width;
  ClockTicker m_spin;
  bool m_widthReady = false;
};
