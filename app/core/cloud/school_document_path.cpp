/*
 * Joins the id on unchanged after checking it, with no trimming or escaping, so " a" and "a" name
 * different documents.
 */
#include "core/cloud/school_document_path.h"

#include <stdexcept>

QString schoolDocumentPath(const QString& schoolId) {
  if (schoolId.isEmpty() || schoolId.contains(QLatin1Char('/')) || schoolId == QLatin1String(".") ||
      schoolId == QLatin1String("..")) {
    throw std::invalid_argument("Not a valid school id: \"" + schoolId.toStdString() + "\"");
  }
  return QStringLiteral("schools/") + schoolId;
}
