/*
 * Locates and decodes the JSON files of a lesson pack. Callers use find first, where none means
 * the pack lacks the file, and pass the path to read, which reports trouble by throwing.
 */
#include "features/ai_teaching/data/lesson_pack_files.h"

#include "features/content/domain/content_file_names.h"

#include <QFile>
#include <QFileInfo>

#include <stdexcept>

namespace lesson_pack_files {

std::optional<QString> find(const QString& packFolder, const QString& name) {
  if (packFolder.isEmpty()) return std::nullopt;
  const std::optional<QString> path = findEntryIgnoringCase(packFolder, name);
  // The match may be a folder of that name, which must not count as the file.
  if (!path || !QFileInfo(*path).isFile()) return std::nullopt;
  return path;
}

kit::OrderedJson read(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    throw std::runtime_error("cannot read " + path.toStdString() + ": " + file.errorString().toStdString());
  }
  const QByteArray bytes = file.readAll();
  // readAll returns whatever it got before an error, so only this check tells a cut-off read from
  // a complete one.
  if (file.error() != QFileDevice::NoError) {
    throw std::runtime_error("cannot read " + path.toStdString() + ": " + file.errorString().toStdString());
  }
  std::optional<kit::OrderedJson> json = kit::parseJson(bytes);
  if (!json) throw std::runtime_error(path.toStdString() + " is not JSON");
  return std::move(*json);
}

}  // namespace lesson_pack_files
