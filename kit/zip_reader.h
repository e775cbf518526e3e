#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

namespace kit {

// Bounds on what an archive from outside may make its reader do. The sizes the archive declares must fit
// the total before anything is inflated, and no entry may inflate past its declared size: bytes are
// counted as they come out of the decompressor.
struct ZipLimits {
  qint64 maxEntries = 20'000;
  qint64 maxTotalBytes = 2ll << 30;  // uncompressed, every entry's declared size together
};

enum class ZipFailure {
  NotAnArchive,     // the bytes do not open as a ZIP archive
  TooManyEntries,   // more entries than the limits allow
  TooLarge,         // the declared sizes pass the total, or a read passed its cap
  BeyondDeclared,   // an entry inflates past the size the archive declares for it
  Conflicting,      // two entries land on one name, or two records share the same stored bytes
  Damaged,          // an entry does not inflate or fails its CRC
  Io,               // the archive's file could not be read
};

class ZipError : public std::runtime_error {
 public:
  ZipError(ZipFailure kind, const QString& message, const QString& entryName = {})
      : std::runtime_error(message.toStdString()), m_kind(kind), m_entryName(entryName) {}
  ZipFailure kind() const { return m_kind; }
  QString message() const { return QString::fromStdString(what()); }
  // The entry the failure is about: the one read, or the first beyond the entry limit.
  QString entryName() const { return m_entryName; }

 private:
  ZipFailure m_kind;
  QString m_entryName;
};

struct ZipEntry {
  qint64 index = 0;
  QString name;             // as stored, "/" as separator
  qint64 declaredSize = 0;  // uncompressed size the archive claims: a hint, not a bound
  bool isDirectory = false;
  bool isSymlink = false;  // a Unix symbolic link: its bytes are a link target, not content
  // Kept as it is (no compression, no encryption) with as many bytes stored as declared: the
  // archive's bytes from `dataOffset` on are the entry's content, for a reader that passes over the
  // whole file once. Its CRC is `crc` (the central directory's).
  bool storedPlain = false;
  qint64 dataOffset = 0;
  quint32 crc = 0;
};

struct ZipReadOptions {
  qint64 maxBytes = -1;  // cap of this entry; -1 leaves only the entry's declared size and the reader's total
};

// One entry's bytes pulled piece by piece as they inflate, under the caps of ZipReader::read: for
// parsers that ask for more when they need it. Lives no longer than its reader.
class ZipEntryStream {
 public:
  ZipEntryStream(ZipEntryStream&&) noexcept;
  ZipEntryStream& operator=(ZipEntryStream&&) noexcept;
  ~ZipEntryStream();

  // Up to `size` more bytes into `data`, 0 at the end. Throws ZipError as ZipReader::read does; the
  // bytes of a call that throws are not the entry's.
  qint64 read(char* data, qint64 size);

 private:
  friend class ZipReader;
  struct State;
  explicit ZipEntryStream(std::unique_ptr<State> state);
  std::unique_ptr<State> m_state;
};

// An entry to take straight from the archive's file in ZipReader::passOverFile.
struct ZipPlainRead {
  const ZipEntry* entry = nullptr;               // stored plain (ZipEntry::storedPlain)
  std::function<void(QByteArrayView)> sink;      // its bytes in order; may be empty
  bool crcMatches = false;                       // set by the pass: its bytes have the directory's CRC
};

// A read-only view of one ZIP archive (libzip underneath), for archives that come from outside: it lists
// the entries and streams one entry at a time with running caps, so nothing is held whole in memory.
// Two readers of one archive can only agree on what it holds when no name repeats and no stored bytes
// are shared, so such archives do not open; nor do those whose entries declare more than the total.
// Not for use from two threads at once; one reader per worker.
class ZipReader {
 public:
  // Throws ZipError (NotAnArchive, TooManyEntries, TooLarge, Conflicting, Io).
  static ZipReader openFile(const QString& path, const ZipLimits& limits = {});
  static ZipReader openBytes(QByteArray bytes, const ZipLimits& limits = {});

  ZipReader(ZipReader&&) noexcept;
  ZipReader& operator=(ZipReader&&) noexcept;
  ~ZipReader();

  // Every entry in archive order.
  const QList<ZipEntry>& entries() const;
  // The entry stored under exactly `name`; nullptr when there is none.
  const ZipEntry* find(const QString& name) const;

  // Streams the entry's bytes to `sink` in pieces as they inflate and returns their count. Throws ZipError:
  // BeyondDeclared or TooLarge as soon as the declared size or a cap is passed (the sink has then seen no
  // more than that), Damaged when the entry does not inflate or its CRC differs. An exception from the
  // sink passes through unchanged.
  qint64 read(const ZipEntry& entry, const std::function<void(QByteArrayView)>& sink,
              const ZipReadOptions& options = {});
  QByteArray readAll(const ZipEntry& entry, const ZipReadOptions& options = {});
  // The entry as a stream; throws ZipError (Damaged) when it cannot be opened.
  ZipEntryStream open(const ZipEntry& entry, const ZipReadOptions& options = {});

  // One read of the archive's file (opened with openFile) from its start to its end: `whole` sees every
  // byte in order, and each of `reads` sees the bytes of its entry and gets its CRC checked, so that a
  // reader needing the file's digest and its entries' needs the file only once. `whole` runs on a
  // second thread beside the entries' sinks. Throws std::runtime_error ("cannot open <path>: …",
  // "cannot read <path>: …") when the file cannot be read to its end; an exception of a sink passes
  // through.
  void passOverFile(const std::function<void(QByteArrayView)>& whole, std::vector<ZipPlainRead>& reads);

 private:
  struct State;
  ZipReader(std::unique_ptr<State> state, qint64 archiveSize,
            const std::function<QByteArray(qint64 offset, qint64 length)>& readRaw);
  std::unique_ptr<State> m_state;
};

// Why an entry `name` may not be written below a folder: empty, absolute ("/x"), drive-prefixed ("C:x"),
// holding a backslash, or with ".." segments that climb out. An empty text when the name stays inside.
QString zipEntryNameProblem(const QString& name);

// Why the archive may not be unpacked into a folder: the first entry that is a symbolic link or whose
// name would leave the folder. An empty text when every entry may be written.
QString zipUnpackProblem(const ZipReader& reader);

}  // namespace kit
