#pragma once

// Textbook PDFs for the e-book tests, written with the app's own PDF writer (cairo + pango), so that
// Devanagari headings read back whole: page texts top to bottom, bookmarks by page or through a named
// destination.
#include "core/pdf/pdf_document.h"
#include "core/pdf/pdf_font_service.h"

#include <QFile>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include "support/test_util.h"

#include <QCoroTask>

#include <gtest/gtest.h>

namespace ebook_test {

struct Bookmark {
  QString title;
  int page = 0;              // from 1; 0 with a destination
  QString destination = {};  // a named destination on `page` of the destinations below
  QList<Bookmark> children = {};
};

struct BookSpec {
  int pages = 1;
  // Lines of text from the top of a page, by page number.
  QMap<int, QStringList> text = {};
  QList<Bookmark> bookmarks = {};
  // Named destinations at the top of these pages.
  QMap<QString, int> destinations = {};
};

// The PDF faces, loaded once for the test program.
inline void loadBookFonts() {
  lumora::test::await([]() -> QCoro::Task<> { co_await PdfFontService::ensureLoaded(); }());
  ASSERT_TRUE(PdfFontService::isLoaded());
}

inline void addBookmarks(PdfDocument& doc, const QList<Bookmark>& marks, int parent) {
  for (const Bookmark& mark : marks) {
    const int id = mark.destination.isEmpty() ? doc.addOutline(mark.title, mark.page, parent)
                                              : doc.addOutlineToDestination(mark.title, mark.destination, parent);
    addBookmarks(doc, mark.children, id);
  }
}

inline QByteArray bookBytes(const BookSpec& spec) {
  PdfDocument doc;
  const PdfTextStyle style = PdfFontService::textStyle(false, std::nullopt, 11);
  for (int page = 1; page <= spec.pages; ++page) {
    doc.addPage(PdfPageSize::a4);
    double y = 40;
    for (const QString& line : spec.text.value(page)) {
      const double h = doc.drawText(QRectF(40, y, 515, 400), line, style, {.wrap = line.size() > 90});
      y += h + 14;
    }
    for (auto it = spec.destinations.cbegin(); it != spec.destinations.cend(); ++it) {
      if (it.value() == page) doc.addDestination(it.key());
    }
  }
  addBookmarks(doc, spec.bookmarks, PdfDocument::kOutlineRoot);
  return doc.finish();
}

inline QString writeBook(const QString& path, const BookSpec& spec) {
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(bookBytes(spec));
  return path;
}

// Ten top-level bookmarks on pages 5, 17, 30, … of a 200-page book; the third goes through a named
// destination, and the first carries a nested section that is not a chapter of its own.
inline BookSpec tenChapterBook() {
  BookSpec spec{.pages = 200};
  const QList<int> starts{5, 17, 30, 48, 63, 81, 102, 125, 150, 176};
  for (int i = 0; i < starts.size(); ++i) {
    Bookmark mark{.title = QStringLiteral("  Chapter %1  ").arg(i + 1), .page = starts[i]};
    if (i == 2) {
      mark.page = 0;
      mark.destination = QStringLiteral("chapter.three");
      spec.destinations.insert(mark.destination, starts[i]);
    }
    if (i == 0) mark.children = {{.title = QStringLiteral("1.1 Section"), .page = 8}};
    spec.bookmarks.append(mark);
  }
  return spec;
}

}  // namespace ebook_test
