#include "kit/paths.h"

#include <QDir>
#include <QStandardPaths>

namespace kit {

QString dataRoot() {
  QString root = qEnvironmentVariable("LUMORA_HOME");
  if (root.isEmpty()) {
    root = QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
               .filePath(QStringLiteral("Lumora"));
  }
  QDir().mkpath(root);
  return QDir(root).absolutePath();
}

QString dataPath(const QString& relative) {
  const QString path = QDir(dataRoot()).filePath(relative);
  QDir().mkpath(path);
  return path;
}

QString documentsFolder() {
  QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  if (docs.isEmpty()) docs = QDir::homePath();
  QDir().mkpath(docs);
  return docs;
}

}  // namespace kit
