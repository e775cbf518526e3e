#pragma once

#include <QList>
#include <QString>
#include <QVariantMap>

// One chapter of a textbook PDF: its place in the index (from 1), its title and its pages (from 1).
struct BookChapter {
  int number = 0;
  QString name{};
  int startPage = 1;
  int endPage = 1;  // never below startPage

  QVariantMap toJson() const;
};

// The chapter index of one textbook PDF, as detected from its bookmarks, its chapter headings or, failing
// both, the whole book as one chapter.
struct BookIndex {
  static constexpr const char* kBookmarks = "bookmarks";
  static constexpr const char* kHeadings = "headings";
  static constexpr const char* kSingle = "single";

  QString className{};
  QString subject{};
  QString book{};
  QString pdfPath{};
  int pageCount = 0;
  qint64 pdfSize = 0;
  QList<BookChapter> chapters{};  // in page order
  QString detectedBy{};

  // "book_index::" + class + "/" + subject + "/" + book: the "settings" key of a book's index.
  static QString keyFor(const QString& className, const QString& subject, const QString& book);
  QString key() const { return keyFor(className, subject, book); }
  QVariantMap toJson() const;
};
