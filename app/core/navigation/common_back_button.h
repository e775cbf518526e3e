#pragma once

#include "core/theme/app_tokens.h"

#include <QAbstractButton>
#include <QColor>
#include <QString>

// The app bar's back button: a dark translucent square (44 px, 52 on a smart board) with a back arrow.
// A tap pops through the router when it can, otherwise goes to "/principal" (the route guard then
// decides what a user who may not open it sees).
class CommonBackButton : public QAbstractButton {
  Q_OBJECT
 public:
  static constexpr const char* kFallbackLocation = "/principal";

  explicit CommonBackButton(QColor foreground = AppColors::color(AppColors::onDark), QWidget* parent = nullptr);

  // True exactly for the eight home locations, whole-string match; back is never intercepted there.
  static bool isHomeRoute(const QString& location);

  QColor foreground() const { return m_foreground; }
  // The square's side for the display mode.
  int side() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void _goBack();

  QColor m_foreground;
};
