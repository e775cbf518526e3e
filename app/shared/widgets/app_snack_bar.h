#pragma once

#include "core/l10n/bi_text.h"
#include "core/theme/app_tokens.h"

#include <QColor>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <optional>

// A button at the end of a snack bar ("Undo", "Retry"); a tap runs it and closes the bar.
struct SnackBarAction {
  BiText label;
  std::function<void()> run;
};

// What a snack bar shows besides its text: the background, an action, how long it stays and its type.
struct SnackBarOptions {
  static constexpr int kDefaultMs = 4000;

  QColor background = AppColors::color(AppColors::inverseSurface);
  std::optional<SnackBarAction> action = std::nullopt;
  int durationMs = kDefaultMs;
  AppTypeRole textType = AppType::body.weighted(500);
};

// The floating message strip at the bottom of a window: white text on the snack-bar navy (or a
// colour the caller gives), rounded, gone after a few seconds. A new message replaces the one shown.
class AppSnackBar : public QWidget {
  Q_OBJECT
 public:
  using Options = SnackBarOptions;
  static constexpr int kShowMs = SnackBarOptions::kDefaultMs;

  // Shows `text` over the window that holds `context` for `options.durationMs`:
  //   AppSnackBar::show(this, text, {.background = AppColors::color(AppColors::success)});
  static AppSnackBar* show(QWidget* context, const QString& text, Options options = {});
  // The message currently shown over the window of `context`, or null.
  static AppSnackBar* current(const QWidget* context);

  QString text() const { return m_text; }
  QColor background() const { return m_options.background; }
  int durationMs() const { return m_options.durationMs; }
  bool hasAction() const { return m_options.action.has_value(); }
  // Runs the action (as a tap on it does) and closes the bar.
  void triggerAction();
  // Where the action is drawn, in the bar's coordinates (empty without an action).
  QRectF actionRect() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  AppSnackBar(QWidget* window, QString text, Options options);
  void _place();
  qreal _actionWidth() const;
  void _close();

  QString m_text;
  Options m_options;
  QTimer m_timer;
};
