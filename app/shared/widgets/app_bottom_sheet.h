#pragma once

#include <QWidget>

#include <optional>

class AppCard;
class QPropertyAnimation;
class QVBoxLayout;

// How a bottom sheet sits on its page: its height as a share of the page's (unless the sheet sizes itself
// to its content), its widest, and whether it can be dragged: a draggable sheet shows a drag handle on
// top, follows a drag on its handle or its bare panel up to `maxHeightShare` of the page, and closes
// when let go lower than half its opening height.
struct AppBottomSheetOptions {
  qreal heightShare = 0.6;
  int maxWidth = 720;
  bool draggable = false;
  qreal maxHeightShare = 0.92;
  QString name = {};
};

// A panel that slides up from the bottom of a page over the dimmed page (a modal bottom sheet): its
// content goes into column(). A tap on the dimmed page or Escape closes it; closing deletes it.
class AppBottomSheet : public QWidget {
  Q_OBJECT
 public:
  using Options = AppBottomSheetOptions;
  static constexpr int kSlideMs = 220;

  AppBottomSheet(Options options, QWidget* page);

  QVBoxLayout* column() const;
  QWidget* panel() const;
  // The drag handle of a draggable sheet, else null.
  QWidget* dragHandle() const { return m_handle; }
  // Shows the sheet, sliding in; call once the content is in place.
  void open();
  // Closes the sheet (once): hides it, says so and deletes it.
  void dismiss();

 signals:
  // The sheet was closed, whichever way.
  void closed();

 protected:
  // The panel's height on a page `pageHeight` high; by default the options' share of it.
  virtual int panelHeight(int pageHeight) const;

  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QRect _panelRect() const;
  int _currentHeight() const;

  Options m_options;
  AppCard* m_panel = nullptr;
  QWidget* m_handle = nullptr;
  bool m_dismissed = false;
  // While dragged, and after: the height the drag left the panel at.
  std::optional<int> m_draggedHeight;
  std::optional<int> m_dragStartY;
  int m_dragStartHeight = 0;
  QPropertyAnimation* m_slide = nullptr;
};
