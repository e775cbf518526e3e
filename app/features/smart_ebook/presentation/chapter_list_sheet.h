#pragma once

#include "features/smart_ebook/domain/book_index.h"

#include <QList>
#include <QWidget>

#include <functional>

class QAbstractButton;
class QPropertyAnimation;

// The reader's chapter list: a panel that slides up from the bottom of the page over a dimmed page,
// headed "Chapters", one row per chapter with the current one selected. A row closes the sheet and opens
// its chapter; a tap on the dimmed page or Escape only closes it.
class ChapterListSheet : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kSlideMs = 220;

  ChapterListSheet(const QList<BookChapter>& chapters, int current, std::function<void(int)> onChapter,
                   QWidget* page);

  QList<QAbstractButton*> rows() const { return m_rows; }
  QWidget* panel() const { return m_panel; }
  // Chooses the chapter as a tap on its row does.
  void choose(int number);
  void dismiss();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QRect _panelRect() const;

  std::function<void(int)> m_onChapter;
  QWidget* m_panel = nullptr;
  QWidget* m_list = nullptr;
  QList<QAbstractButton*> m_rows;
  QPropertyAnimation* m_slide = nullptr;
};
