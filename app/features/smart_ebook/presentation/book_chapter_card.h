#pragma once

#include "core/l10n/bi_text.h"
#include "features/smart_ebook/domain/book_index.h"

#include <QAbstractButton>

#include <functional>

class BrandText;

// One chapter of the manager page's list: its number in a round badge, its name (at most two lines), its
// pages with the estimated reading time, and a play mark. A tap opens the chapter.
class BookChapterCard : public QAbstractButton {
  Q_OBJECT
 public:
  BookChapterCard(const BookChapter& chapter, std::function<void()> onTap, QWidget* parent = nullptr);

  // "Page 41–60  ·  20 pages  ·  ~30 min" (Hindi "पेज 41–60  ·  20 पेज  ·  ~30 मिनट").
  static BiText pagesLine(const BookChapter& chapter);
  // The pages of a chapter, at least 1 and at most 100,000.
  static int pageSpan(const BookChapter& chapter);
  QString lineText() const;

 protected:
  void paintEvent(QPaintEvent*) override {}

 private:
  BrandText* m_line = nullptr;
};
