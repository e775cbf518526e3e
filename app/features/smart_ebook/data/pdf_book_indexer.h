#pragma once

#include "features/smart_ebook/domain/book_index.h"
#include "kit/provider.h"

namespace engine {
class PdfTextReader;
}

#include <QCoroTask>
#include <QString>

#include <stdexcept>

// A textbook PDF that cannot be read or opened; the message is the reader's.
class PdfBookIndexError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Turns a whole textbook PDF into its chapter index: the top-level bookmarks when there are at least two,
// else chapter headings at the top of the pages ("अध्याय", "पाठ", "Chapter", "Unit" and a number), else the
// whole book as one chapter. The PDF is read and searched on workers; the caller's thread stays free.
class PdfBookIndexer {
 public:
  // `reader` reads the PDFs (the PDF viewer kind's text reader); without one every index fails.
  explicit PdfBookIndexer(const engine::PdfTextReader* reader) : m_reader(reader) {}

  static const QString kWholeBookTitle;
  // How much of a page's text is searched for a heading.
  static constexpr int kHeadLength = 400;
  // A second head line longer than this is not part of the title.
  static constexpr int kSubtitleLength = 60;

  // The index of the PDF at `pdfPath`, also put into the "settings" box under its key when that box is
  // open. Fails with PdfBookIndexError when the file cannot be read or is not a readable PDF.
  QCoro::Task<BookIndex> buildIndex(QString book, QString className, QString pdfPath, QString subject) const;

 private:
  const engine::PdfTextReader* m_reader = nullptr;
};

extern const kit::Provider<PdfBookIndexer> pdfBookIndexerProvider;
