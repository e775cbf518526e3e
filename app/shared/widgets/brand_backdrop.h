#pragma once

#include <QRect>
#include <QWidget>

class QPainter;

// The brand's full-page backgrounds: the night gradient behind the sign-in form (dark navy to the
// brand blue, corner to corner), the sky gradient of the start-up screens (deep to light blue, top to
// bottom), the console's navy to brand blue (corner to corner, behind its greeting) and the solid navy
// behind a mandatory update and the in-app browser's title.
enum class BackdropStyle { night, sky, console, navy };

// A page background in one of the brand's styles; its content (when given) fills it.
class BrandBackdrop : public QWidget {
  Q_OBJECT
 public:
  explicit BrandBackdrop(BackdropStyle style, QWidget* content = nullptr, QWidget* parent = nullptr);

  static void paint(QPainter& painter, const QRect& rect, BackdropStyle style, qreal radius = 0);
  BackdropStyle style() const { return m_style; }
  // Rounds the corners (a card rather than a page).
  void setRadius(qreal radius);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  BackdropStyle m_style;
  qreal m_radius = 0;
};
