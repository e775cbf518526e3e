#pragma once

// Writes ZIP archives for tests and benchmarks, hostile ones included: names are stored exactly as
// given ("../x", "/abs", "C:x"), and an item may be a Unix symbolic link. Header-only over libzip.
#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>

#include <zip.h>

#include <sys/stat.h>

#include <algorithm>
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
  qint64 zeros = 0;     // when set, the content is this many zero bytes, made as libzip reads them
};

// A libzip source of zero bytes that never holds them all: archives far larger than memory.
struct ZeroZipSource {
  zip_uint64_t size = 0;
  zip_uint64_t position = 0;

  static zip_int64_t callback(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command) {
    auto* self = static_cast<ZeroZipSource*>(state);
    switch (command) {
      case ZIP_SOURCE_OPEN: self->position = 0; return 0;
      case ZIP_SOURCE_READ: {
        const zip_uint64_t n = std::min(length, self->size - self->position);
        std::memset(data, 0, n);
        self->position += n;
        return static_cast<zip_int64_t>(n);
      }
      case ZIP_SOURCE_CLOSE: return 0;
      case ZIP_SOURCE_STAT: {
        auto* st = static_cast<zip_stat_t*>(data);
        zip_stat_init(st);
        st->size = self->size;
        st->valid |= ZIP_STAT_SIZE;
        return sizeof(zip_stat_t);
      }
      case ZIP_SOURCE_ERROR: std::memset(data, 0, 2 * sizeof(int)); return 2 * sizeof(int);
      case ZIP_SOURCE_FREE: delete self; return 0;
      case ZIP_SOURCE_SUPPORTS:
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE,
                                              ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
      default: return -1;
    }
  }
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
    } else if (item.zeros > 0) {
      auto* state = new ZeroZipSource{static_cast<zip_uint64_t>(item.zeros), 0};
      zip_source_t* source = zip_source_function(zip, &ZeroZipSource::callback, state);
      if (!source) {
        delete state;
        fail("cannot add " + name.toStdString());
      }
      index = zip_file_add(zip, name.constData(), source, ZIP_FL_ENC_UTF_8);
      if (index < 0) zip_source_free(source);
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

// Rewrites the uncompressed size that the archive at `path` claims for `entry` (local and central header),
// as a hostile archive would; the bytes stay as they are.
inline void claimSize(const QString& path, const QString& entry, quint32 size) {
  QFile file(path);
  if (!file.open(QIODevice::ReadWrite)) throw std::runtime_error("cannot open " + path.toStdString());
  QByteArray bytes = file.readAll();
  const QByteArray name = entry.toUtf8();
  auto patch = [&](const QByteArray& signature, int nameAt, int sizeAt) {
    for (qsizetype at = bytes.indexOf(signature); at >= 0; at = bytes.indexOf(signature, at + 4)) {
      if (bytes.mid(at + nameAt, name.size()) != name) continue;
      for (int i = 0; i < 4; ++i) bytes[at + sizeAt + i] = static_cast<char>((size >> (8 * i)) & 0xFF);
      return;
    }
    throw std::runtime_error("no header of " + entry.toStdString());
  };
  patch(QByteArray("PK\x03\x04", 4), 30, 22);
  patch(QByteArray("PK\x01\x02", 4), 46, 24);
  file.seek(0);
  file.write(bytes);
}

inline QByteArray readFileBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace lumora::test
