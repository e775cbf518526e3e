/*
 * Builds ZIP archives in two ways. One function hands a list of files to libzip and returns the
 * whole archive as bytes. The writer class lays out the format itself, straight to a file and
 * strictly forwards: each add appends a header and compressed data and remembers the entry, and
 * finish turns the remembered entries into the central directory and end record. An archive counts
 * as complete only after finish returns; any earlier failure or destruction removes the file.
 */
#include "kit/zip_writer.h"

#include "kit/zip_library.h"

#include <QDateTime>
#include <QtEndian>

#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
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
  // On failure libzip has not taken the copy, so it is still released here; for an empty file this
  // frees a null pointer, which does nothing.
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
    // A failed open leaves the source with the caller. Once the open succeeds, the archive holds
    // one reference and zip_source_keep adds the one released at the end.
    libzip().zip_source_free(target);
    zipFailure("cannot start the archive", &error);
  }
  // The archive's bytes stay in `target` after zip_close, which would otherwise free it.
  libzip().zip_source_keep(target);
  // Usable only while `zip` is open. The reason is copied first because zip_discard destroys the
  // archive that owns the text.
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
    // Success passes the source to the archive; failure leaves it here to be freed. Without an
    // overwrite flag, a name already present makes this call fail.
    const zip_int64_t index = libzip().zip_file_add(zip, name.constData(), source, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
      libzip().zip_source_free(source);
      fail("cannot add " + name.toStdString());
    }
  }
  // A failed zip_close leaves the archive open, so `fail` can still read its error and discard it.
  if (libzip().zip_close(zip) != 0) fail("cannot write the archive");

  QByteArray out;
  zip_stat_t stat;
  libzip().zip_stat_init(&stat);
  if (libzip().zip_source_stat(target, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE) ||
      libzip().zip_source_open(target) != 0) {
    // zip_close has already freed `zip`, so `fail` can't be used any more; the error comes from
    // `target`, the one object left to release.
    zip_error_t* e = libzip().zip_source_error(target);
    const std::string reason = libzip().zip_error_strerror(e);
    libzip().zip_source_free(target);
    throw std::runtime_error("ZIP encode failed: cannot read the archive back: " + reason);
  }
  out.resize(static_cast<qsizetype>(stat.size));
  const zip_int64_t read = libzip().zip_source_read(target, out.data(), stat.size);
  // Both releases come before the length check, so the throw below leaks nothing.
  libzip().zip_source_close(target);
  libzip().zip_source_free(target);
  if (read < 0 || static_cast<zip_uint64_t>(read) != stat.size)
    throw std::runtime_error("ZIP encode failed: the archive could not be read back");
  return out;
}

namespace {

// Keeps only the low 16 bits, so callers must check the range first; add() does so for name
// lengths and the entry count.
void put16(QByteArray& out, quint64 value) {
  const quint16 v = qToLittleEndian(static_cast<quint16>(value));
  out.append(reinterpret_cast<const char*>(&v), 2);
}

void put32(QByteArray& out, quint64 value) {
  const quint32 v = qToLittleEndian(static_cast<quint32>(value));
  out.append(reinterpret_cast<const char*>(&v), 4);
}

// The raw deflate stream ZIP's method 8 stores (no zlib header or trailer).
QByteArray deflateRaw(const QByteArray& bytes) {
  z_stream stream{};
  // The negative window size is what makes zlib leave out its header and trailer.
  if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
    throw std::runtime_error("ZIP encode failed: the compressor did not start");
  // With deflateBound bytes of room, a single Z_FINISH call can complete the stream, so no output
  // loop is needed and anything but Z_STREAM_END is an error.
  QByteArray out(static_cast<qsizetype>(deflateBound(&stream, static_cast<uLong>(bytes.size()))), Qt::Uninitialized);
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.constData()));
  stream.avail_in = static_cast<uInt>(bytes.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  const int status = deflate(&stream, Z_FINISH);
  const auto written = static_cast<qsizetype>(stream.total_out);
  deflateEnd(&stream);
  if (status != Z_STREAM_END) throw std::runtime_error("ZIP encode failed: the compressor did not finish");
  out.truncate(written);
  return out;
}

// MS-DOS date and time, as every entry header carries them.
std::pair<quint16, quint16> dosDateTime(const QDateTime& when) {
  const QDate d = when.date();
  const QTime t = when.time();
  // The year is stored as an offset from 1980, so earlier years are clamped to keep it from going
  // negative. 2024-03-15 gives (44 << 9) | (3 << 5) | 15 = 22639. Seconds are stored halved, so 30
  // and 31 both become 15.
  const int year = std::max(d.year(), 1980);
  const auto date = static_cast<quint16>(((year - 1980) << 9) | (d.month() << 5) | d.day());
  const auto time = static_cast<quint16>((t.hour() << 11) | (t.minute() << 5) | (t.second() / 2));
  return {date, time};
}

constexpr quint64 kMax32 = std::numeric_limits<quint32>::max();
constexpr qsizetype kMaxEntries = std::numeric_limits<quint16>::max();
constexpr quint16 kUtf8Names = 0x0800;
constexpr quint16 kDeflated = 8;
constexpr quint16 kVersion = 20;

}  // namespace

// Opening truncates whatever was at `path`, so a later failure leaves no file there, not the
// previous one.
ZipFileWriter::ZipFileWriter(const QString& path) : m_file(path) {
  if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate))
    throw std::runtime_error("ZIP encode failed: cannot write " + path.toStdString() + ": " +
                             m_file.errorString().toStdString());
}

ZipFileWriter::~ZipFileWriter() {
  if (!m_finished) discard();
}

void ZipFileWriter::discard() {
  // Set first so that later add() or finish() calls throw and the destructor does not discard
  // again.
  m_finished = true;
  if (m_file.isOpen()) m_file.close();
  if (m_file.exists()) m_file.remove();
}

void ZipFileWriter::fail(const QString& what) {
  discard();
  throw std::runtime_error("ZIP encode failed: " + what.toStdString());
}

void ZipFileWriter::write(const QByteArray& bytes) {
  // A short write counts as a failure too. The error text is built before fail() closes the file.
  if (m_file.write(bytes) != bytes.size()) fail(QStringLiteral("cannot write the archive: ") + m_file.errorString());
}

// Compresses the entry whole in memory, so its CRC and sizes are known before the header is
// written and the file never needs seeking back. A rejected entry ends the whole archive, because
// fail() removes the file.
void ZipFileWriter::add(const QString& name, const QByteArray& bytes) {
  // Thrown directly rather than through fail(), which would delete an archive that finish() has
  // completed.
  if (m_finished) throw std::runtime_error("ZIP encode failed: the archive is closed");
  const QByteArray stored = name.toUtf8();
  if (stored.isEmpty() || stored.size() > std::numeric_limits<quint16>::max())
    fail(QStringLiteral("cannot add an entry without a name or with an overlong one"));
  if (m_names.contains(stored)) fail(QStringLiteral("cannot add ") + name + QStringLiteral(": the name is taken"));
  if (m_entries.size() >= kMaxEntries) fail(QStringLiteral("too many entries"));
  const QByteArray packed = deflateRaw(bytes);
  Entry entry{.name = stored,
              .crc = static_cast<quint32>(crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef*>(bytes.constData()),
                                                static_cast<uInt>(bytes.size()))),
              .compressedSize = static_cast<quint64>(packed.size()),
              .size = static_cast<quint64>(bytes.size()),
              .offset = static_cast<quint64>(m_file.pos())};
  // 30 is the length of the fixed header fields written below. With offset 0, a 5-byte name and
  // 100 compressed bytes, the entry ends at 135, where the next one starts.
  if (entry.size > kMax32 || entry.offset + 30 + stored.size() + entry.compressedSize > kMax32)
    fail(QStringLiteral("the archive passes 4 GiB"));
  const auto [date, time] = dosDateTime(QDateTime::currentDateTime());
  QByteArray header;
  put32(header, 0x04034b50);
  put16(header, kVersion);
  put16(header, kUtf8Names);
  put16(header, kDeflated);
  put16(header, time);
  put16(header, date);
  put32(header, entry.crc);
  put32(header, entry.compressedSize);
  put32(header, entry.size);
  put16(header, stored.size());
  put16(header, 0);
  header.append(stored);
  write(header);
  write(packed);
  // Recorded only after both writes succeed, so the directory lists no entry that is missing from
  // the file.
  m_names.insert(stored);
  m_entries.append(entry);
}

// With no entries the directory is empty and the file is just the 22-byte end record, the same
// length encodeZip returns for an empty list.
void ZipFileWriter::finish() {
  if (m_finished) throw std::runtime_error("ZIP encode failed: the archive is closed");
  const auto [date, time] = dosDateTime(QDateTime::currentDateTime());
  const quint64 start = static_cast<quint64>(m_file.pos());
  QByteArray directory;
  for (const Entry& entry : m_entries) {
    put32(directory, 0x02014b50);
    put16(directory, (3 << 8) | kVersion);  // made on Unix, so the mode below is read
    put16(directory, kVersion);
    put16(directory, kUtf8Names);
    put16(directory, kDeflated);
    put16(directory, time);
    put16(directory, date);
    put32(directory, entry.crc);
    put32(directory, entry.compressedSize);
    put32(directory, entry.size);
    put16(directory, entry.name.size());
    put16(directory, 0);
    put16(directory, 0);
    put16(directory, 0);
    put16(directory, 0);
    // The mode sits in the upper 16 bits: octal 0100644 is 0x81A4, stored as 0x81A40000.
    put32(directory, quint64(0100644) << 16);  // a plain file, rw-r--r--
    put32(directory, entry.offset);
    directory.append(entry.name);
  }
  // Bounds both values the end record stores in 32 bits, the directory's start and its size.
  if (start + directory.size() > kMax32) fail(QStringLiteral("the archive passes 4 GiB"));
  QByteArray end;
  put32(end, 0x06054b50);
  put16(end, 0);
  put16(end, 0);
  put16(end, m_entries.size());
  put16(end, m_entries.size());
  put32(end, directory.size());
  put32(end, start);
  put16(end, 0);
  write(directory + end);
  // Buffered bytes may fail to reach the disk only now, so the flush is checked before
  // `m_finished` is set; until then a failure still removes the file.
  if (!m_file.flush()) fail(QStringLiteral("cannot write the archive: ") + m_file.errorString());
  m_file.close();
  m_finished = true;
}

}  // namespace kit
