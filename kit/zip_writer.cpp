#include "kit/zip_writer.h"

#include "kit/zip_library.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace kit {

namespace {

[[noreturn]] void zipFailure(const std::string& what, zip_error_t* error) {
  throw std::runtime_error("ZIP encode failed: " + what + ": " + libzip().zip_error_strerror(error));
}

// libzip reads an entry's bytes only when the archive closes: it gets a copy it frees itself (an empty
// file has nothing to copy, and libzip would not free it).
zip_source_t* copySource(zip_t* zip, const QByteArray& bytes) {
  const auto size = static_cast<size_t>(bytes.size());
  void* copy = size ? std::malloc(size) : nullptr;
  if (size && !copy) throw std::bad_alloc();
  if (size) std::memcpy(copy, bytes.constData(), size);
  zip_source_t* source = libzip().zip_source_buffer(zip, copy, size, size ? 1 : 0);
  if (!source) std::free(copy);
  return source;
}

}  // namespace

QByteArray encodeZip(const QList<ZipFile>& files) {
  // libzip removes an archive left without entries when it closes, and nothing could be read back:
  // an empty archive is its end-of-central-directory record alone (signature, then zeros).
  if (files.isEmpty()) return QByteArray("PK\x05\x06", 4) + QByteArray(18, '\0');
  zip_error_t error;
  libzip().zip_error_init(&error);
  zip_source_t* target = libzip().zip_source_buffer_create(nullptr, 0, 0, &error);
  if (!target) zipFailure("no buffer", &error);
  zip_t* zip = libzip().zip_open_from_source(target, ZIP_TRUNCATE, &error);
  if (!zip) {
    libzip().zip_source_free(target);
    zipFailure("cannot start the archive", &error);
  }
  // The archive's bytes stay in `target` after zip_close, which would otherwise free it.
  libzip().zip_source_keep(target);
  auto fail = [&](const std::string& what) {
    const std::string reason = libzip().zip_strerror(zip);
    libzip().zip_discard(zip);
    libzip().zip_source_free(target);
    throw std::runtime_error("ZIP encode failed: " + what + ": " + reason);
  };
  for (const ZipFile& file : files) {
    const QByteArray name = file.name.toUtf8();
    zip_source_t* source = copySource(zip, file.bytes);
    if (!source) fail("cannot add " + name.toStdString());
    const zip_int64_t index = libzip().zip_file_add(zip, name.constData(), source, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
      libzip().zip_source_free(source);
      fail("cannot add " + name.toStdString());
    }
  }
  if (libzip().zip_close(zip) != 0) fail("cannot write the archive");

  QByteArray out;
  zip_stat_t stat;
  libzip().zip_stat_init(&stat);
  if (libzip().zip_source_stat(target, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE) ||
      libzip().zip_source_open(target) != 0) {
    zip_error_t* e = libzip().zip_source_error(target);
    const std::string reason = libzip().zip_error_strerror(e);
    libzip().zip_source_free(target);
    throw std::runtime_error("ZIP encode failed: cannot read the archive back: " + reason);
  }
  out.resize(static_cast<qsizetype>(stat.size));
  const zip_int64_t read = libzip().zip_source_read(target, out.data(), stat.size);
  libzip().zip_source_close(target);
  libzip().zip_source_free(target);
  if (read < 0 || static_cast<zip_uint64_t>(read) != stat.size)
    throw std::runtime_error("ZIP encode failed: the archive could not be read back");
  return out;
}

}  // namespace kit
