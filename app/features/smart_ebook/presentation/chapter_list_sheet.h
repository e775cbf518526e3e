#pragma once

#include "features/smart_ebook/domain/book_index.h"
#include "shared/widgets/app_bottom_sheet.h"

#include <QList>

#include <functional>

class QAbstractButton;

// The reader's chapter list: a bottom sheet over the dimmed page, headed "Chapters", one row per chapter
// with the current one selected. A row closes the sheet and opens its chapter; a tap on the dimmed page
// or Escape only closes it.
class ChapterListSheet : public AppBottomSheet {
  Q_OBJECT
 public:
  ChapterListSheet(const QList<BookChapter>& chapters, int current, std::function<void(int)> onChapter,
                   QWidget* page);

  QList<QAbstractButton*> rows() const { return m_rows; }
  // Chooses the chapter as a tap on its row does.
  void choose(int number);

 protected:
  // As high as its rows, between 240 pixels and 70 % of the page.
  int panelHeight(int pageHeight) const override;

 private:
  std::function<void(int)> m_onChapter;
  QWidget* m_list = nullptr;
  QList<QAbstractButton*> m_rows;
};
