#pragma once

#include "core/theme/app_colors.h"

#include <QColor>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

// The floating message strip at the bottom of a window: white text on the snack-bar navy (or a
// colour the caller gives), rounded, gone after a few seconds. A new message replaces the one shown.
class AppSnackBar : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kShowMs = 4000;

  // Shows `text` over the window that holds `context`; the message stays for kShowMs.
  static AppSnackBar* show(QWidget* context, const QString& text,
                           QColor background = AppColors::color(AppColors::inverseSurface));
  // The message currently shown over the window of `context`, or null.
  static AppSnackBar* current(const QWidget* context);

  QString text() const { return m_text; }
  QColor background() const { return m_background; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  AppSnackBar(QWidget* window, QString text, QColor background);
  void _place();

  QString m_text;
  QColor m_background;
  QTimer m_timer;
};
