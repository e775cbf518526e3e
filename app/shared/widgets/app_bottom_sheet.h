#pragma once

#include <QWidget>

class AppCard;
class QPropertyAnimation;
class QVBoxLayout;

// How a bottom sheet sits on its page: its height as a share of the page's (unless the sheet sizes itself
// to its content) and its widest.
struct AppBottomSheetOptions {
  qreal heightShare = 0.6;
  int maxWidth = 720;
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
  // Shows the sheet, sliding in; call once the content is in place.
  void open();
  void dismiss();

 protected:
  // The panel's height on a page `pageHeight` high; by default the options' share of it.
  virtual int panelHeight(int pageHeight) const;

  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QRect _panelRect() const;

  Options m_options;
  AppCard* m_panel = nullptr;
  QPropertyAnimation* m_slide = nullptr;
};
