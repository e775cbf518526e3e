/*
 * Builds content paths and finds an entry by name, listing the folder only when the exact spelling
 * is missing.
 */
#include "features/content/domain/content_file_names.h"

#include <QDir>
#include <QFileInfo>

QString joinContentPath(const QString& folder, const QString& name) {
  const QChar separator = QDir::separator();
  // A separator already at the end is not doubled: "D:/" and "a.pdf" give "D:/a.pdf".
  if (folder.endsWith(separator) || folder.endsWith(QLatin1Char('/'))) return folder + name;
  return folder + separator + name;
}

std::optional<QString> findEntryIgnoringCase(const QString& folder, const QString& name) {
  const QString exact = joinContentPath(folder, name);
  if (QFileInfo::exists(exact)) return exact;
  const QString wanted = name.toLower();
  for (const QString& entry :
       QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
    if (entry.toLower() == wanted) return joinContentPath(folder, entry);
  }
  return std::nullopt;
}
