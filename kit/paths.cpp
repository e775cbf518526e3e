#include "kit/paths.h"

#include "kit/private_files.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace kit {

QString dataRoot() {
  QString root = qEnvironmentVariable("LUMORA_HOME");
  if (root.isEmpty()) {
    root = QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
               .filePath(QStringLiteral("Lumora"));
  }
  root = QDir::cleanPath(QDir(root).absolutePath());
  // The folders above the root are the user's or the system's, not ours: only missing ones are made.
  QDir().mkpath(QFileInfo(root).absolutePath());
  // A failure shows when the caller opens its file there; a folder that cannot be made stays unmade.
  (void)privatefiles::ensurePrivateDir(root);
  return root;
}

QString dataPath(const QString& relative) {
  const QString root = dataRoot();
  QString path = root;
  // Each folder between the root and the target is ours too.
  for (const QString& part : QDir::cleanPath(relative).split(u'/', Qt::SkipEmptyParts)) {
    path = QDir(path).filePath(part);
    (void)privatefiles::ensurePrivateDir(path);
  }
  return path;
}

QString documentsFolder() {
  QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  if (docs.isEmpty()) docs = QDir::homePath();
  QDir().mkpath(docs);
  return docs;
}

}  // namespace kit
