#pragma once

#include "core/l10n/bi_text.h"
#include "core/theme/app_tokens.h"

#include <QLabel>

// How an AppText looks: its type role, colour role and alignment, whether it wraps and whether the
// reader may select it.
struct AppTextOptions {
  AppTypeRole role = AppType::body;
  QRgb color = AppColors::onSurface;
  Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;
  bool wrap = true;
  bool selectable = false;
  bool italic = false;  // a hint or an aside
  bool strikeOut = false;  // a task already done
  // Extra room between letters in pixels (a code read aloud or typed from the screen).
  qreal letterSpacing = 0;
  QString name = {};
};

// A plain-text label of the look system: its font follows the display mode and text scale, its colour
// is a colour role, and it shows its BiText in the language the switch selects. Texts from outside
// (names, e-mails, file names) are shown as plain text, never as rich text. Set texts through
// AppText::setText: a text set through QLabel directly is lost at the next language switch.
class AppText : public QLabel {
  Q_OBJECT
 public:
  explicit AppText(BiText text = {}, AppTextOptions options = {}, QWidget* parent = nullptr);

  void setText(BiText text);
  BiText biText() const { return m_text; }
  void setColor(QRgb color);
  void setRole(AppTypeRole role);
  const AppTextOptions& options() const { return m_options; }

 protected:
  void changeEvent(QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void _apply();

  BiText m_text;
  AppTextOptions m_options;
};
