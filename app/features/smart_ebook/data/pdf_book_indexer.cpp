/*
 * Reads a whole PDF on one worker, looks for chapter starts on another, and turns these into
 * numbered chapters with page ranges. buildIndex runs the steps in order: the bytes from
 * readWholeBook feed detectChapters, chaptersFrom closes the starts into ranges, and storeIndex
 * keeps a copy before the caller gets the index. Errors travel inside the workers' records as
 * optional strings, and buildIndex turns them into PdfBookIndexError. The two detectors may
 * deliver starts out of page order; detectChapters sorts them and drops shared pages, which
 * chaptersFrom relies on.
 */
#include "features/smart_ebook/data/pdf_book_indexer.h"

#include "core/logging/app_logger.h"
#include "core/platform/app_plugins.h"
#include "engine/plugins/study_pdf_viewer.h"
#include "kit/box_store.h"

#include <QCoroFuture>
#include <QFile>
#include <QFileInfo>
#include <QFuture>
#include <QRegularExpression>
#include <QSet>
#include <QtConcurrent>

#include <algorithm>
#include <exception>
#include <memory>
#include <optional>

// The worker's records; named, as they live in the frame of the coroutine that awaits them.
namespace book_indexing {

// A start has no end of its own; chaptersFrom derives it from the start that follows.
struct ChapterStart {
  QString title;
  int page = 1;  // from 1
};

// When error is set, the other fields hold only their defaults and must not be used.
struct IndexResult {
  QList<ChapterStart> starts;
  int pageCount = 0;
  QString detectedBy;
  std::optional<QString> error;  // the reader's, when the PDF could not be opened
};

// A failed read can still carry the bytes that came before the error, so error has to be tested
// first.
struct FileRead {
  QByteArray bytes;
  std::optional<QString> error;
};

}  // namespace book_indexing

namespace {

using book_indexing::ChapterStart;
using book_indexing::FileRead;
using book_indexing::IndexResult;

const QString kBookIndexerTag = QStringLiteral("PdfBookIndexer");

FileRead readWholeBook(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {{}, file.errorString()};
  FileRead read{file.readAll(), std::nullopt};
  // readAll has no failure result of its own; a read that breaks off midway shows only in the
  // file's error state.
  if (file.error() != QFileDevice::NoError) read.error = file.errorString();
  return read;
}

QList<ChapterStart> startsFromBookmarks(const engine::PdfTextDocument& document) {
  QList<ChapterStart> starts;
  // Only the top level: nested entries are sections inside a chapter.
  for (const engine::PdfOutlineEntry& entry : document.outline()) {
    // Pages count from 1, so an entry with 0 or a negative page has no place where a chapter could
    // start.
    if (entry.page < 1) continue;
    const QString title = entry.title.trimmed();
    if (title.isEmpty()) continue;
    starts.append({title, entry.page});
  }
  return starts;
}

// Only ASCII digits count: a heading written with Devanagari digits is not a chapter start.
const QList<QRegularExpression>& headingPatterns() {
  // C++ runs the initialiser of a local static exactly once, even when several workers get here
  // together, so the patterns are compiled one time and shared.
  static const QList<QRegularExpression> patterns = [] {
    const QStringList sources{
        QStringLiteral("^\\s*अध्याय\\s*[-–—]?\\s*([0-9]+)"),
        QStringLiteral("^\\s*पाठ\\s*[-–—]?\\s*([0-9]+)"),
        QStringLiteral("^\\s*(?:Chapter|CHAPTER)\\s*[-–—]?\\s*([0-9]+)"),
        QStringLiteral("^\\s*(?:Unit|UNIT)\\s*[-–—]?\\s*([0-9]+)"),
    };
    QList<QRegularExpression> compiled;
    for (const QString& source : sources) {
      // With MultilineOption the ^ matches at the start of each line, so a heading is also found
      // below a running header. Group 1 has to stay the chapter number, as startsFromHeadings
      // reads it.
      compiled.append(QRegularExpression(source, QRegularExpression::MultilineOption));
    }
    return compiled;
  }();
  return patterns;
}

// The title comes from the top of the head, not from the line that matched.
QString headingTitle(const QString& head, int number) {
  QStringList lines;
  for (const QString& line : head.split(QLatin1Char('\n'))) {
    const QString trimmed = line.trimmed();
    if (!trimmed.isEmpty()) lines.append(trimmed);
  }
  if (lines.isEmpty()) return QStringLiteral("Chapter ") + QString::number(number);
  QString title = lines.first();
  // The lines "Chapter 3" and "Light" give "Chapter 3  Light"; a second line of 61 characters is
  // left out.
  if (lines.size() > 1 && lines[1].size() <= PdfBookIndexer::kSubtitleLength) {
    title += QStringLiteral("  ") + lines[1];
  }
  return title.trimmed();
}

// Takes at most one start from a page and one for each number. The first page with a number wins,
// so "Chapter 3" repeated at the top of later pages adds nothing.
QList<ChapterStart> startsFromHeadings(const engine::PdfTextDocument& document, int pageCount) {
  QList<ChapterStart> starts;
  QSet<int> taken;
  for (int index = 0; index < pageCount; ++index) {
    const QString text = document.pageText(index);
    // A page without text, such as a scanned image, has nothing to match.
    if (text.trimmed().isEmpty()) continue;
    // Matching only the head keeps lines deeper in the page that begin with "Chapter 5" from
    // counting as headings.
    const QString head = text.left(PdfBookIndexer::kHeadLength);
    for (const QRegularExpression& pattern : headingPatterns()) {
      const QRegularExpressionMatch match = pattern.match(head);
      if (!match.hasMatch()) continue;
      bool ok = false;
      const int number = match.captured(1).toInt(&ok);
      // toInt clears ok when the digits do not fit an int. A number already taken does not end the
      // page: the remaining patterns are still tried.
      if (!ok || taken.contains(number)) continue;
      taken.insert(number);
      // pageText counts from 0 but a start counts from 1: a match at index 11 starts on page 12.
      starts.append({headingTitle(head, number), index + 1});
      break;
    }
  }
  return starts;
}

IndexResult unreadable(const QString& error) {
  IndexResult result;
  result.error = error;
  return result;
}

// The detection step; runs on a worker with its own copy of the bytes and hands back plain records.
IndexResult detectChapters(const engine::PdfTextReader* reader, const QByteArray& bytes) {
  if (!reader) return unreadable(QStringLiteral("PDF reading is not available"));
  engine::PdfTextReader::OpenError openError = engine::PdfTextReader::OpenError::none;
  const std::unique_ptr<engine::PdfTextDocument> document = reader->open(bytes, &openError);
  if (!document) {
    return unreadable(openError == engine::PdfTextReader::OpenError::locked
                          ? QStringLiteral("the PDF is protected by a password")
                          : QStringLiteral("the file is damaged or is not a PDF"));
  }
  IndexResult result;
  result.pageCount = document->pageCount();
  // From here on pageCount is at least 1.
  if (result.pageCount < 1) return unreadable(QStringLiteral("the PDF has no pages"));

  const QList<ChapterStart> bookmarks = startsFromBookmarks(*document);
  // A lone bookmark would make the book one chapter, so the headings are tried before it is
  // accepted.
  if (bookmarks.size() >= 2) {
    result.starts = bookmarks;
    result.detectedBy = QString::fromLatin1(BookIndex::kBookmarks);
  } else {
    const QList<ChapterStart> headings = startsFromHeadings(*document, result.pageCount);
    if (headings.size() >= 2) {
      result.starts = headings;
      result.detectedBy = QString::fromLatin1(BookIndex::kHeadings);
    } else {
      // Neither way gave two starts. One bookmark is used even if one heading was found too; with
      // no bookmark the list stays empty, a single heading is dropped, and the whole-book entry
      // below takes over.
      result.starts = bookmarks;
      result.detectedBy = QString::fromLatin1(BookIndex::kBookmarks);
    }
  }
  if (result.starts.isEmpty()) {
    result.starts = {{PdfBookIndexer::kWholeBookTitle, 1}};
    result.detectedBy = QString::fromLatin1(BookIndex::kSingle);
  }
  // Bookmarks may point backwards, while the ranges need ascending pages. The sort is stable so
  // that, of several entries on one page, the first in outline order stays in front and is the one
  // kept.
  std::stable_sort(result.starts.begin(), result.starts.end(),
                   [](const ChapterStart& a, const ChapterStart& b) { return a.page < b.page; });
  // No two chapters begin on one page: a cover entry and the first chapter often point to the same one.
  QList<ChapterStart> distinct;
  // Sorting has made equal pages neighbours, so a look at the last kept start is enough: pages 1,
  // 1, 9 become 1, 9.
  for (const ChapterStart& start : result.starts) {
    if (distinct.isEmpty() || distinct.last().page != start.page) distinct.append(start);
  }
  result.starts = distinct;
  return result;
}

// Needs ascending, distinct pages. A chapter ends on the page before the next start, the last one
// on the last page: starts 1, 9 and 30 in a book of 50 pages give 1–8, 9–29 and 30–50. Pages
// before the first start belong to no chapter.
QList<BookChapter> chaptersFrom(const QList<ChapterStart>& starts, int pageCount) {
  QList<BookChapter> chapters;
  for (qsizetype k = 0; k < starts.size(); ++k) {
    const int start = starts[k].page;
    const int end = k + 1 < starts.size() ? starts[k + 1].page - 1 : pageCount;
    // The max matters when the last start lies beyond the page count: start 60 in a book of 50
    // pages gives 60–60, not 60–50.
    chapters.append({.number = static_cast<int>(k + 1),
                     .name = starts[k].title,
                     .startPage = start,
                     .endPage = std::max(start, end)});
  }
  return chapters;
}

void storeIndex(const BookIndex& index) {
  try {
    kit::BoxStore& store = kit::BoxStore::instance();
    // A closed box is no error: the index is returned all the same, without a stored copy or a
    // warning.
    if (!store.isBoxOpen(QStringLiteral("settings"))) return;
    store.box(QStringLiteral("settings")).put(index.key(), index.toJson());
  } catch (const std::exception& e) {
    // The index still reaches the page; only the stored copy is missing.
    AppLogger::warning(QStringLiteral("Book index not stored: ") + QString::fromUtf8(e.what()), kBookIndexerTag);
  }
}

}  // namespace

const QString PdfBookIndexer::kWholeBookTitle = QStringLiteral("पूरी पुस्तक / Full Book");

// The parameters are taken by value because the coroutine goes on after the call has returned,
// when references to the caller's strings could dangle. The indexer has to stay alive too, since
// m_reader is read after the first await.
QCoro::Task<BookIndex> PdfBookIndexer::buildIndex(QString book, QString className, QString pdfPath,
                                                  QString subject) const {
  QFuture<FileRead> reading = QtConcurrent::run(readWholeBook, pdfPath);
  const FileRead read = co_await reading;
  if (read.error) throw PdfBookIndexError(read.error->toStdString());

  // Can start only when the bytes are in. QByteArray is implicitly shared, so handing it to the
  // worker does not duplicate the contents.
  QFuture<IndexResult> detecting = QtConcurrent::run(detectChapters, m_reader, read.bytes);
  const IndexResult result = co_await detecting;
  if (result.error) throw PdfBookIndexError(result.error->toStdString());

  BookIndex index{.className = className,
                  .subject = subject,
                  .book = book,
                  .pdfPath = QFileInfo(pdfPath).absoluteFilePath(),
                  .pageCount = result.pageCount,
                  .pdfSize = read.bytes.size(),
                  .chapters = chaptersFrom(result.starts, result.pageCount),
                  .detectedBy = result.detectedBy};
  storeIndex(index);
  AppLogger::info(QStringLiteral("Indexed ") + index.key() + QStringLiteral(": ") +
                      QString::number(index.chapters.size()) + QStringLiteral(" chapters by ") + index.detectedBy,
                  kBookIndexerTag);
  co_return index;
}

const kit::Provider<PdfBookIndexer> pdfBookIndexerProvider{
    QStringLiteral("pdfBookIndexerProvider"), [](kit::Ref& ref) {
      // A null reader is accepted here; detectChapters reports it when an index is asked for.
      return std::make_shared<PdfBookIndexer>(ref.read(appPluginsProvider).find<engine::PdfTextReader>());
    }};
