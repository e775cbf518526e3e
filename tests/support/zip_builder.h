#pragma once

// Writes ZIP archives for tests and benchmarks, hostile ones included: names are stored exactly as
// given ("../x", "/abs", "C:x"), and an item may be a Unix symbolic link. Header-only over libzip.
#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>

#include <zip.h>

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

namespace lumora::test {

struct ZipItem {
  enum class Kind { File, Directory, Symlink };
  QString name;
  QByteArray bytes;  // a link's target for Kind::Symlink
  Kind kind = Kind::File;
  bool stored = false;  // no compression (fast for large incompressible content)
};

// Writes the items in order to `path` (replacing it); throws std::runtime_error on failure.
inline void writeZip(const QString& path, const QList<ZipItem>& items) {
  QFile::remove(path);
  int code = 0;
  zip_t* zip = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
  if (!zip) throw std::runtime_error("cannot create " + path.toStdString());
  auto fail = [zip](const std::string& what) {
    const std::string reason = what + ": " + zip_strerror(zip);
    zip_discard(zip);
    throw std::runtime_error(reason);
  };
  for (const ZipItem& item : items) {
    const QByteArray name = item.name.toUtf8();
    zip_int64_t index = -1;
    if (item.kind == ZipItem::Kind::Directory) {
      index = zip_dir_add(zip, name.constData(), ZIP_FL_ENC_UTF_8);
    } else {
      // libzip reads the bytes only when the archive is closed: it gets a copy it frees itself (an empty
      // item has nothing to copy, and libzip would not free it).
      const auto size = static_cast<size_t>(item.bytes.size());
      void* copy = size ? std::malloc(size) : nullptr;
      if (size) std::memcpy(copy, item.bytes.constData(), size);
      zip_source_t* source = zip_source_buffer(zip, copy, size, size ? 1 : 0);
      if (!source) {
        std::free(copy);
        fail("cannot add " + name.toStdString());
      }
      index = zip_file_add(zip, name.constData(), source, ZIP_FL_ENC_UTF_8);
      if (index < 0) zip_source_free(source);
    }
    if (index < 0) fail("cannot add " + name.toStdString());
    const auto i = static_cast<zip_uint64_t>(index);
    // A fixed time: one content always makes the same bytes (and so the same digest).
    if (zip_file_set_mtime(zip, i, 1'767'225'600, 0) != 0) fail("cannot set the time");
    if (item.stored && zip_set_file_compression(zip, i, ZIP_CM_STORE, 0) != 0) fail("cannot store");
    if (item.kind == ZipItem::Kind::Symlink &&
        zip_file_set_external_attributes(zip, i, 0, ZIP_OPSYS_UNIX, (S_IFLNK | 0777u) << 16) != 0) {
      fail("cannot mark a link");
    }
  }
  if (zip_close(zip) != 0) fail("cannot write " + path.toStdString());
}

inline QByteArray readFileBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace lumora::test
