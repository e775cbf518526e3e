#pragma once

#include "core/theme/app_icon.h"
#include "core/l10n/bi_text.h"
#include "shared/widgets/clock_ticker.h"

#include <QAbstractButton>

#include <functional>
#include <optional>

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
  void setAction(std::function<void()> action);
  bool hasAction() const { return static_cast<bool>(m_action); }
  void setLoading(bool loading);
  bool isLoading() const { return m_loading; }
  bool isFullWidth() const { return m_fullWidth; }
  // The visible button inside the outer margins.
  QRectF buttonRect() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  ActionButton(BiText label, std::function<void()> action, bool loading, bool fullWidth,
               std::optional<AppIcon> icon, QWidget* parent);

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
  bool m_loading;
  bool m_fullWidth;
  std::optional<AppIcon> m_icon;
  ClockTween m_width;
  ClockTicker m_spin;
  bool m_widthReady = false;
};
