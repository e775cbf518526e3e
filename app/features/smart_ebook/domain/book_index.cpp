/*
 * Turns an index and its chapters into nested variant maps and builds the key they are stored
 * under. The names used in the maps are part of the stored form, so renaming one makes entries
 * stored earlier differ from new ones.
 */
#include "features/smart_ebook/domain/book_index.h"

#include <QVariantList>

QVariantMap BookChapter::toJson() const {
  return {{QStringLiteral("number"), number},
          {QStringLiteral("name"), name},
          {QStringLiteral("startPage"), startPage},
          {QStringLiteral("endPage"), endPage}};
}

QString BookIndex::keyFor(const QString& className, const QString& subject, const QString& book) {
  return QStringLiteral("book_index::") + className + QLatin1Char('/') + subject + QLatin1Char('/') + book;
}

QVariantMap BookIndex::toJson() const {
  QVariantList list;
  // Appending in list order carries the page order of the chapters over.
  for (const BookChapter& chapter : chapters) list.append(chapter.toJson());
  return {{QStringLiteral("className"), className},
          {QStringLiteral("subject"), subject},
          {QStringLiteral("book"), book},
          {QStringLiteral("pdfPath"), pdfPath},
          {QStringLiteral("pageCount"), pageCount},
          {QStringLiteral("pdfSize"), pdfSize},
          {QStringLiteral("detectedBy"), detectedBy},
          {QStringLiteral("chapters"), list}};
}
