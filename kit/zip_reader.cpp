/*
 * Opens a ZIP archive from a file or from memory, refuses it when its directory breaks the limits
 * or contradicts itself, and then hands out the entries' bytes. Both ways of opening end in one
 * constructor, which lists the entries through libzip and walks the central directory to learn
 * where each is stored. Compressed or not, an entry can be read through libzip under byte caps;
 * passOverFile instead takes entries stored plain straight from the file, at the offsets found on
 * opening. The name checks at the end are not part of opening: code that unpacks to a folder has
 * to ask for them.
 */
#include "kit/zip_reader.h"

#include "kit/zip_library.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QStringList>
#include <QtConcurrent>

#include <zlib.h>

#include <sys/stat.h>

#include <algorithm>
#include <limits>

namespace kit {

// Kept on the heap, so moving the reader leaves `bytes` where it is, and with it the buffer libzip
// reads from. An empty `path` marks an archive opened from memory.
struct ZipReader::State {
  QByteArray bytes;  // the archive itself when opened from memory; libzip reads from this copy
  QString path;      // the archive's file when opened from one
  ZipLimits limits;
  zip_t* zip = nullptr;
  QList<ZipEntry> entries;
  // From an entry's exact name, letter case included, to its position in `entries`.
  QHash<QString, qsizetype> byName;

  // This body runs before the members are destroyed, so libzip lets go of the archive while
  // `bytes` still exists. Discarding closes it without writing anything.
  ~State() {
    if (zip) libzip().zip_discard(zip);
  }
};

namespace {

// The text belongs to the error object, so it is copied here before the caller finishes that
// object.
QString libzipMessage(zip_error_t* error) {
  return QString::fromUtf8(libzip().zip_error_strerror(error));
}

// Where one central record says its entry is stored: from its local header to the end of its data.
struct StoredSpan {
  qint64 start = 0;
  qint64 end = 0;
  // The record's position in the directory, which is also its index in State::entries; it keeps
  // the link once the spans are sorted by start.
  qsizetype entry = 0;
  qint64 dataStart = 0;  // after the local header
};

// The raw bytes of the archive, read where the central directory points.
using ReadRaw = std::function<QByteArray(qint64 offset, qint64 length)>;

// Reads `width` bytes with the lowest first: 34 12 (hex) gives 0x1234. The bounds check is what
// turns a short or failed raw read into a ZipError, so callers need not test the length they got.
quint64 littleEndian(const QByteArray& bytes, qsizetype at, int width) {
  if (at < 0 || at + width > bytes.size()) throw ZipError(ZipFailure::NotAnArchive, QStringLiteral("the archive is cut short"));
  quint64 value = 0;
  for (int i = width - 1; i >= 0; --i) value = (value << 8) | static_cast<quint8>(bytes[at + i]);
  return value;
}

// The spans of the central directory's records, in their order (libzip's entry order). libzip does not
// tell where an entry is stored, so the directory is walked here; anything it cannot follow refuses.
QList<StoredSpan> storedSpans(qint64 archiveSize, const ReadRaw& readRaw) {
  const auto broken = [](const QString& why) { return ZipError(ZipFailure::NotAnArchive, QStringLiteral("not a ZIP archive: ") + why); };
  // The end record is 22 bytes plus a comment of at most 65,535, so it has to begin within this
  // tail. A smaller archive is read whole.
  const qint64 tailStart = std::max<qint64>(0, archiveSize - (65'535 + 22));
  const QByteArray tail = readRaw(tailStart, archiveSize - tailStart);
  qsizetype end = -1;
  // Searched from the back, so the last signature in the file wins. With fewer than 22 bytes the
  // loop does not run and the archive is refused.
  for (qsizetype at = tail.size() - 22; at >= 0; --at) {
    if (tail[at] == 'P' && tail[at + 1] == 'K' && tail[at + 2] == 5 && tail[at + 3] == 6) {
      end = at;
      break;
    }
  }
  if (end < 0) throw broken(QStringLiteral("no end of central directory"));
  quint64 count = littleEndian(tail, end + 10, 2);
  quint64 directorySize = littleEndian(tail, end + 12, 4);
  quint64 directoryOffset = littleEndian(tail, end + 16, 4);
  // A field filled with ones means that its real value did not fit and stands in the ZIP64 end
  // record.
  if (count == 0xFFFF || directorySize == 0xFFFFFFFF || directoryOffset == 0xFFFFFFFF) {
    // The ZIP64 locator takes the 20 bytes right before the end record, and its bytes 8 to 15 give
    // the offset of the 64-bit record.
    const qsizetype locator = end - 20;
    if (locator < 0 || tail.mid(locator, 4) != QByteArray("PK\x06\x07", 4)) throw broken(QStringLiteral("no ZIP64 locator"));
    const QByteArray record = readRaw(static_cast<qint64>(littleEndian(tail, locator + 8, 8)), 56);
    if (record.left(4) != QByteArray("PK\x06\x06", 4)) throw broken(QStringLiteral("no ZIP64 end record"));
    count = littleEndian(record, 32, 8);
    directorySize = littleEndian(record, 40, 8);
    directoryOffset = littleEndian(record, 48, 8);
  }
  if (directoryOffset + directorySize > static_cast<quint64>(archiveSize)) throw broken(QStringLiteral("the central directory lies outside the file"));
  const QByteArray directory = readRaw(static_cast<qint64>(directoryOffset), static_cast<qint64>(directorySize));
  QList<StoredSpan> spans;
  qsizetype at = 0;
  for (quint64 i = 0; i < count; ++i) {
    if (littleEndian(directory, at, 4) != 0x02014b50) throw broken(QStringLiteral("a central record is damaged"));
    // The compressed size, which is what the entry takes up in the file. The inflated size is read
    // only to know whether the ZIP64 field carries a value for it.
    quint64 stored = littleEndian(directory, at + 20, 4);
    const quint64 inflated = littleEndian(directory, at + 24, 4);
    const qsizetype nameLength = static_cast<qsizetype>(littleEndian(directory, at + 28, 2));
    const qsizetype extraLength = static_cast<qsizetype>(littleEndian(directory, at + 30, 2));
    const qsizetype commentLength = static_cast<qsizetype>(littleEndian(directory, at + 32, 2));
    quint64 offset = littleEndian(directory, at + 42, 4);
    // The ZIP64 extra field holds, in this order, each of the three values that did not fit.
    for (qsizetype x = at + 46 + nameLength; x + 4 <= at + 46 + nameLength + extraLength;) {
      const quint64 id = littleEndian(directory, x, 2);
      const qsizetype length = static_cast<qsizetype>(littleEndian(directory, x + 2, 2));
      if (id == 0x0001) {
        qsizetype field = x + 4;
        // The inflated size comes first in the field when present. It is stepped over, because the
        // spans do not need it.
        if (inflated == 0xFFFFFFFF) field += 8;
        if (stored == 0xFFFFFFFF) {
          stored = littleEndian(directory, field, 8);
          field += 8;
        }
        if (offset == 0xFFFFFFFF) offset = littleEndian(directory, field, 8);
      }
      x += 4 + length;
    }
    const QByteArray local = readRaw(static_cast<qint64>(offset), 30);
    if (littleEndian(local, 0, 4) != 0x04034b50) throw broken(QStringLiteral("a local header is missing"));
    // The lengths come from the local header, since its extra field may differ in length from the
    // central one. An entry at 100 with an 8-byte name, no extra field and 50 stored bytes has its
    // data at 138 and ends at 188.
    const quint64 header = 30 + littleEndian(local, 26, 2) + littleEndian(local, 28, 2);
    spans.append({static_cast<qint64>(offset), static_cast<qint64>(offset + header + stored), static_cast<qsizetype>(i),
                  static_cast<qint64>(offset + header)});
    at += 46 + nameLength + extraLength + commentLength;
  }
  return spans;
}

// The name two entries would share once written to a folder of a file system that ignores letter case.
QString landingName(const QString& name) {
  // "a/./B/" becomes "a/b", and so does "A/b": both would land on one file. Dropping the slash
  // also makes a folder "a/" clash with a file "a".
  QString clean = QDir::cleanPath(name);
  while (clean.endsWith(u'/')) clean.chop(1);
  return clean.toCaseFolded();
}

// The upper 16 bits of the attributes hold the Unix mode only when the entry was made on Unix, so
// the system is checked too. Attributes that cannot be read count as no link.
bool isUnixSymlink(zip_t* zip, zip_uint64_t index) {
  zip_uint8_t system = 0;
  zip_uint32_t attributes = 0;
  if (libzip().zip_file_get_external_attributes(zip, index, 0, &system, &attributes) != 0) return false;
  return system == ZIP_OPSYS_UNIX && ((attributes >> 16) & S_IFMT) == S_IFLNK;
}

}  // namespace

// Checks in order: entry count, readable records, names and declared sizes, then storage. A throw
// anywhere destroys the state and closes the archive with it. `readRaw` is used only during
// construction and is not kept, so it may refer to the opener's locals.
ZipReader::ZipReader(std::unique_ptr<State> state, qint64 archiveSize, const std::function<QByteArray(qint64, qint64)>& readRaw)
    : m_state(std::move(state)) {
  zip_t* zip = m_state->zip;
  const zip_int64_t count = libzip().zip_get_num_entries(zip, 0);
  // Checked before the entries are listed, so an oversized directory costs no list. The name
  // reported is that of the first entry past the limit.
  if (count > m_state->limits.maxEntries) {
    const char* first = libzip().zip_get_name(zip, static_cast<zip_uint64_t>(m_state->limits.maxEntries), 0);
    throw ZipError(ZipFailure::TooManyEntries,
                   QStringLiteral("the archive holds %1 entries, more than %2").arg(count).arg(m_state->limits.maxEntries),
                   first ? QString::fromUtf8(first) : QString());
  }
  m_state->entries.reserve(static_cast<qsizetype>(std::max<zip_int64_t>(count, 0)));
  for (zip_int64_t i = 0; i < count; ++i) {
    const auto index = static_cast<zip_uint64_t>(i);
    zip_stat_t stat;
    libzip().zip_stat_init(&stat);
    if (libzip().zip_stat_index(zip, index, 0, &stat) != 0 || !(stat.valid & ZIP_STAT_NAME)) {
      throw ZipError(ZipFailure::NotAnArchive, QStringLiteral("entry %1 of the archive is unreadable").arg(i));
    }
    ZipEntry entry;
    entry.index = i;
    entry.name = QString::fromUtf8(stat.name);
    // An unknown size counts as 0, and reading caps an entry at its declared size, so the first
    // byte of such an entry is refused.
    entry.declaredSize = (stat.valid & ZIP_STAT_SIZE) ? static_cast<qint64>(stat.size) : 0;
    entry.isDirectory = entry.name.endsWith(u'/');
    entry.isSymlink = isUnixSymlink(zip, index);
    // Plain means neither compressed nor encrypted, with sizes and CRC known: passOverFile can
    // then take the bytes as they lie in the file and check them itself.
    entry.storedPlain = (stat.valid & ZIP_STAT_COMP_METHOD) && stat.comp_method == ZIP_CM_STORE &&
                        (stat.valid & ZIP_STAT_ENCRYPTION_METHOD) && stat.encryption_method == ZIP_EM_NONE &&
                        (stat.valid & ZIP_STAT_COMP_SIZE) && (stat.valid & ZIP_STAT_SIZE) &&
                        (stat.valid & ZIP_STAT_CRC) && stat.comp_size == stat.size;
    entry.crc = (stat.valid & ZIP_STAT_CRC) ? stat.crc : 0;
    m_state->byName.insert(entry.name, m_state->entries.size());
    m_state->entries.append(std::move(entry));
  }
  // Finds entries that would overwrite each other. Exact duplicates are caught here too, so once
  // the constructor is through, each name in `byName` stands for one entry.
  QHash<QString, qsizetype> landing;
  qint64 declared = 0;
  for (const ZipEntry& entry : m_state->entries) {
    const QString landed = landingName(entry.name);
    const auto it = landing.constFind(landed);
    if (it == landing.cend()) {
      landing.insert(landed, entry.index);
    } else {
      const QString& first = m_state->entries[*it].name;
      throw ZipError(ZipFailure::Conflicting,
                     first == entry.name ? QStringLiteral("the archive holds two entries named %1").arg(entry.name)
                                         : QStringLiteral("entries %1 and %2 name the same file").arg(first, entry.name),
                     entry.name);
    }
    // Compared with the room left instead of a sum, which could overflow: with a limit of 100 and
    // 70 declared so far, an entry of 40 exceeds the remaining 30. A size of 2^63 or more has
    // turned negative in the cast and is refused as well.
    if (entry.declaredSize < 0 || entry.declaredSize > m_state->limits.maxTotalBytes - declared) {
      qint64 all = 0;  // saturating: a hostile archive may declare sizes near 2^64
      for (const ZipEntry& e : m_state->entries) {
        all = e.declaredSize < 0 || all > std::numeric_limits<qint64>::max() - e.declaredSize
                  ? std::numeric_limits<qint64>::max()
                  : all + e.declaredSize;
      }
      throw ZipError(ZipFailure::TooLarge,
                     QStringLiteral("the entries declare %1 bytes in all, more than %2")
                         .arg(all)
                         .arg(m_state->limits.maxTotalBytes));
    }
    declared += entry.declaredSize;
  }
  QList<StoredSpan> spans = storedSpans(archiveSize, readRaw);
  // Each span's entry number indexes `entries` below, so libzip's count and the directory's own
  // must agree first.
  if (spans.size() != m_state->entries.size()) {
    throw ZipError(ZipFailure::NotAnArchive, QStringLiteral("not a ZIP archive: its central directory is inconsistent"));
  }
  for (const StoredSpan& span : spans) {
    ZipEntry& entry = m_state->entries[span.entry];
    entry.dataOffset = span.dataStart;
    // Only where the directory's span holds exactly the declared bytes (no data descriptor games).
    if (span.end - span.dataStart != entry.declaredSize) entry.storedPlain = false;
  }
  // Entries starting at the same byte keep their directory order, so the error names the same pair
  // on each run.
  std::sort(spans.begin(), spans.end(), [](const StoredSpan& a, const StoredSpan& b) {
    return a.start != b.start ? a.start < b.start : a.entry < b.entry;
  });
  // In start order, comparing neighbours is enough: spans 0-50 and 40-90 share bytes, as 40 < 50,
  // while 0-50 and 50-90 only touch. Gaps between entries are allowed.
  for (qsizetype i = 1; i < spans.size(); ++i) {
    if (spans[i].start < spans[i - 1].end) {
      const QString& a = m_state->entries[spans[i - 1].entry].name;
      const QString& b = m_state->entries[spans[i].entry].name;
      throw ZipError(ZipFailure::Conflicting, QStringLiteral("entries %1 and %2 share stored bytes").arg(a, b), b);
    }
  }
}

// Defined here because State is complete only in this file. A reader that was moved from holds no
// state and must not be used.
ZipReader::ZipReader(ZipReader&&) noexcept = default;
ZipReader& ZipReader::operator=(ZipReader&&) noexcept = default;
ZipReader::~ZipReader() = default;

// The file is opened twice: libzip keeps its own handle for the reader's life, while `raw` serves
// the directory walk and closes when this returns.
ZipReader ZipReader::openFile(const QString& path, const ZipLimits& limits) {
  QFile raw(path);
  auto state = std::make_unique<State>();
  state->limits = limits;
  state->path = path;
  int code = 0;
  state->zip = libzip().zip_open(path.toLocal8Bit().constData(), ZIP_RDONLY, &code);
  if (!state->zip) {
    zip_error_t error;
    libzip().zip_error_init_with_code(&error, code);
    const QString message = libzipMessage(&error);
    libzip().zip_error_fini(&error);
    // Separates a file that could not be read from one that was read but is no archive, so callers
    // can tell the two apart.
    const bool io = code == ZIP_ER_OPEN || code == ZIP_ER_READ || code == ZIP_ER_NOENT || code == ZIP_ER_SEEK;
    throw ZipError(io ? ZipFailure::Io : ZipFailure::NotAnArchive,
                   (io ? QStringLiteral("cannot read the archive: ") : QStringLiteral("not a ZIP archive: ")) +
                       message);
  }
  if (!raw.open(QIODevice::ReadOnly)) {
    throw ZipError(ZipFailure::Io, QStringLiteral("cannot read the archive: ") + raw.errorString());
  }
  return ZipReader(std::move(state), raw.size(), [&raw](qint64 offset, qint64 length) {
    if (!raw.seek(offset)) return QByteArray();
    return raw.read(length);
  });
}

// Takes the bytes over, so the caller's buffer need not outlive the call.
ZipReader ZipReader::openBytes(QByteArray bytes, const ZipLimits& limits) {
  auto state = std::make_unique<State>();
  state->limits = limits;
  state->bytes = std::move(bytes);
  zip_error_t error;
  libzip().zip_error_init(&error);
  // The 0 tells libzip not to free the buffer: `state->bytes` goes on owning it and must stay
  // unchanged while the archive is open.
  zip_source_t* source = libzip().zip_source_buffer_create(
      state->bytes.constData(), static_cast<zip_uint64_t>(state->bytes.size()), 0, &error);
  if (source) {
    state->zip = libzip().zip_open_from_source(source, ZIP_RDONLY, &error);
    // A successful open takes the source over; after a failed one it is still ours to free.
    if (!state->zip) libzip().zip_source_free(source);
  }
  const QString message = libzipMessage(&error);
  libzip().zip_error_fini(&error);
  if (!state->zip) throw ZipError(ZipFailure::NotAnArchive, QStringLiteral("not a ZIP archive: ") + message);
  // The reference stays good after `state` is moved, because only the pointer moves and the State
  // stays where it is.
  const QByteArray& archive = state->bytes;
  const qint64 size = archive.size();
  return ZipReader(std::move(state), size, [&archive](qint64 offset, qint64 length) {
    return offset < 0 || offset > archive.size() ? QByteArray() : archive.mid(offset, length);
  });
}

const QList<ZipEntry>& ZipReader::entries() const {
  return m_state->entries;
}

// The pointer leads into the reader's own list, so it lasts no longer than the reader's state. The
// name must match exactly, or the result is null.
const ZipEntry* ZipReader::find(const QString& name) const {
  const auto it = m_state->byName.constFind(name);
  return it == m_state->byName.cend() ? nullptr : &m_state->entries[*it];
}

struct ZipEntryStream::State {
  zip_t* zip = nullptr;
  zip_file_t* file = nullptr;
  ZipEntry entry;
  qint64 room = 0;  // what the caller allows
  qint64 cap = 0;   // what may come out: the room, and never more than declared
  qint64 count = 0;

  ~State() {
    if (file) libzip().zip_fclose(file);
  }
};

ZipEntryStream::ZipEntryStream(std::unique_ptr<State> state) : m_state(std::move(state)) {}
ZipEntryStream::ZipEntryStream(ZipEntryStream&&) noexcept = default;
ZipEntryStream& ZipEntryStream::operator=(ZipEntryStream&&) noexcept = default;
ZipEntryStream::~ZipEntryStream() = default;

// Returns the number of bytes written to `data`, and 0 at the end of the entry. A size of 0 or
// less also gives 0, so a loop that stops at 0 must ask for at least one byte.
qint64 ZipEntryStream::read(char* data, qint64 size) {
  State& s = *m_state;
  const zip_int64_t n =
      libzip().zip_fread(s.file, data, static_cast<zip_uint64_t>(std::max<qint64>(size, 0)));
  if (n < 0) {
    zip_error_t* error = libzip().zip_file_get_error(s.file);
    const bool io = libzip().zip_error_code_zip(error) == ZIP_ER_READ ||
                    libzip().zip_error_code_zip(error) == ZIP_ER_SEEK;
    throw ZipError(io ? ZipFailure::Io : ZipFailure::Damaged,
                   QStringLiteral("entry %1 is damaged: %2").arg(s.entry.name, libzipMessage(error)), s.entry.name);
  }
  // Each piece is checked before anyone sees it, so no reader ever gets more than its caps allow. The
  // declared sizes fit the total (checked at open), so one pass over the entries never passes it.
  if (s.count + n > s.cap) {
    // Tells which limit was the tighter one. An entry declaring 100 bytes with room for 40 fails
    // at byte 41 as TooLarge; with room for 200 it fails at byte 101 as BeyondDeclared.
    if (s.entry.declaredSize <= s.room) {
      throw ZipError(ZipFailure::BeyondDeclared,
                     QStringLiteral("entry %1 inflates beyond its declared size of %2 bytes")
                         .arg(s.entry.name)
                         .arg(s.entry.declaredSize),
                     s.entry.name);
    }
    throw ZipError(ZipFailure::TooLarge, QStringLiteral("entry %1 unpacks to more than allowed").arg(s.entry.name),
                   s.entry.name);
  }
  s.count += n;
  return n;
}

// The stream reads through this reader's archive, so keep the reader until the stream is done. The
// entry is copied, and the state closes the libzip file when the stream goes.
ZipEntryStream ZipReader::open(const ZipEntry& entry, const ZipReadOptions& options) {
  auto state = std::make_unique<ZipEntryStream::State>();
  state->file = libzip().zip_fopen_index(m_state->zip, static_cast<zip_uint64_t>(entry.index), 0);
  if (!state->file) {
    throw ZipError(ZipFailure::Damaged,
                   QStringLiteral("cannot open entry %1: %2")
                       .arg(entry.name, libzipMessage(libzip().zip_get_error(m_state->zip))),
                   entry.name);
  }
  state->zip = m_state->zip;
  state->entry = entry;
  // A negative maxBytes means that the caller sets no limit; 0 is a real limit that allows no
  // bytes.
  state->room = options.maxBytes >= 0 ? options.maxBytes : entry.declaredSize;
  state->cap = std::min(state->room, entry.declaredSize);
  return ZipEntryStream(std::move(state));
}

// The view handed to `sink` lasts only for that call, since the next piece overwrites the buffer.
// For an empty entry the sink is not called and the result is 0. When a later piece fails, the
// sink has already had the earlier ones.
qint64 ZipReader::read(const ZipEntry& entry, const std::function<void(QByteArrayView)>& sink,
                       const ZipReadOptions& options) {
  ZipEntryStream stream = open(entry, options);
  QByteArray buffer(256 * 1024, Qt::Uninitialized);
  qint64 count = 0;
  for (;;) {
    const qint64 n = stream.read(buffer.data(), buffer.size());
    if (n == 0) break;
    count += n;
    sink(QByteArrayView(buffer.constData(), static_cast<qsizetype>(n)));
  }
  return count;
}

// Reads the file once from start to end and feeds three consumers: `whole` gets every byte in
// order on a pool thread, each entry's sink gets its own bytes on the calling thread, and a second
// worker sums the CRCs. The sinks see bytes before their CRC is known, so check `crcMatches`
// afterwards before relying on them.
void ZipReader::passOverFile(const std::function<void(QByteArrayView)>& whole, std::vector<ZipPlainRead>& reads) {
  const QString& path = m_state->path;
  if (path.isEmpty()) throw std::logic_error("passOverFile needs an archive opened from a file");
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    throw std::runtime_error(("cannot open " + path + ": " + file.errorString()).toStdString());
  }
  struct Span {
    ZipPlainRead* read;
    qint64 start, end;
    uLong crc;
  };
  std::vector<Span> spans;
  for (ZipPlainRead& r : reads) {
    if (!r.entry || !r.entry->storedPlain) throw std::logic_error("passOverFile reads only entries stored plain");
    // Cleared up front, so a pass that ends in an exception does not leave an old result behind.
    r.crcMatches = false;
    spans.push_back({&r, r.entry->dataOffset, r.entry->dataOffset + r.entry->declaredSize, crc32(0, nullptr, 0)});
  }
  // Start order lets the loops below stop at the first span that begins after the current piece.
  std::sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) { return a.start < b.start; });

  constexpr qint64 kPiece = 4 << 20;
  // Two buffers: the next piece is read while `whole` and the entries' CRCs still work on the last one,
  // each on a worker of its own, beside the entries' sinks here (three passes over the bytes at once).
  QByteArray buffers[2] = {QByteArray(kPiece, Qt::Uninitialized), QByteArray(kPiece, Qt::Uninitialized)};
  QFuture<void> wholeDone;
  QFuture<void> crcDone;
  std::exception_ptr wholeFailure;
  // Both workers are finished before a failure is rethrown, since they refer to locals of this
  // function. On the first turn neither future is valid yet and nothing is waited for.
  const auto awaitWorkers = [&] {
    if (crcDone.isValid()) crcDone.waitForFinished();
    if (wholeDone.isValid()) wholeDone.waitForFinished();
    if (wholeFailure) std::rethrow_exception(wholeFailure);
  };
  std::size_t next = 0;  // the first span not yet passed
  qint64 position = 0;
  for (int turn = 0;; turn ^= 1) {
    QByteArray& buffer = buffers[turn];
    // Fills one buffer while the workers may still be reading the other. Only after awaitWorkers
    // has returned may new work start, which also keeps the calls to `whole` in file order.
    const qint64 n = file.read(buffer.data(), kPiece);
    if (n < 0) {
      awaitWorkers();
      throw std::runtime_error(("cannot read " + path + ": " + file.errorString()).toStdString());
    }
    awaitWorkers();
    if (n == 0) break;
    const QByteArrayView piece(buffer.constData(), n);
    wholeDone = QtConcurrent::run([&whole, &wholeFailure, piece] {
      try {
        whole(piece);
      } catch (...) {
        wholeFailure = std::current_exception();
      }
    });
    const qint64 end = position + n;
    // Only this worker touches the spans' CRCs, and each piece's after the last piece's.
    crcDone = QtConcurrent::run([&spans, first = next, position, end, piece] {
      for (std::size_t i = first; i < spans.size() && spans[i].start < end; ++i) {
        Span& span = spans[i];
        const qint64 from = std::max(span.start, position);
        const qint64 to = std::min(span.end, end);
        if (from < to) {
          span.crc = crc32(span.crc, reinterpret_cast<const Bytef*>(piece.data() + (from - position)),
                           static_cast<uInt>(to - from));
        }
      }
    });
    try {
      for (std::size_t i = next; i < spans.size() && spans[i].start < end; ++i) {
        const Span& span = spans[i];
        const qint64 from = std::max(span.start, position);
        const qint64 to = std::min(span.end, end);
        // Cuts the entry's share out of the piece. With full pieces of 4,194,304 bytes, an entry
        // at 3,000,000 to 5,000,000 gets 1,194,304 bytes from the first and 805,696 from the
        // second.
        if (from < to && span.read->sink) span.read->sink(piece.sliced(from - position, to - from));
        // Moves on only past spans that are finished, so an entry running into the next piece is
        // met again there. The CRC worker took its own copy of `next` and is not disturbed.
        if (span.end <= end && i == next) ++next;
      }
    } catch (...) {
      // The workers still use `spans`, the buffer and `wholeFailure`, so they must end before the
      // stack unwinds. The sink's exception is the one passed on, even if `whole` failed too.
      crcDone.waitForFinished();
      wholeDone.waitForFinished();
      throw;
    }
    position = end;
  }
  for (Span& span : spans) {
    // A span past the end of the file was cut short: its CRC cannot match what was not there.
    span.read->crcMatches = span.end <= position && span.crc == span.read->entry->crc;
  }
}

// Holds the whole entry in memory; without a maxBytes the only bound is its declared size.
QByteArray ZipReader::readAll(const ZipEntry& entry, const ZipReadOptions& options) {
  QByteArray out;
  read(entry, [&out](QByteArrayView piece) { out.append(piece); }, options);
  return out;
}

// Returns the reason for refusing the name, or an empty string when there is none. Only the text
// is looked at, not the disk.
QString zipEntryNameProblem(const QString& name) {
  if (name.isEmpty()) return QStringLiteral("an entry has no name");
  if (name.contains(u'\\')) return QStringLiteral("entry %1 holds a backslash").arg(name);
  if (name.startsWith(u'/')) return QStringLiteral("entry %1 is an absolute path").arg(name);
  if (name.size() >= 2 && name[1] == u':' && name[0].isLetter())
    return QStringLiteral("entry %1 names a drive").arg(name);
  int depth = 0;
  for (const QString& segment : name.split(u'/')) {
    if (segment == u"..") {
      // Tested at each step and not just at the end: "a/../b" goes 1, 0, 1 and passes, while
      // "../a" would end at 0 but drops to -1 on the way and is refused.
      if (--depth < 0) return QStringLiteral("entry %1 leads outside its folder").arg(name);
    } else if (!segment.isEmpty() && segment != u".") {
      ++depth;
    }
  }
  return {};
}

// Gives the first problem in archive order, or an empty string. Links are refused whatever their
// name, because the name checks say nothing about where a link points.
QString zipUnpackProblem(const ZipReader& reader) {
  for (const ZipEntry& entry : reader.entries()) {
    if (entry.isSymlink) return QStringLiteral("entry %1 is a symbolic link").arg(entry.name);
    const QString problem = zipEntryNameProblem(entry.name);
    if (!problem.isEmpty()) return problem;
  }
  return {};
}

}  // namespace kit
