#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QSet>
#include <QString>

#include <stdexcept>

namespace kit {

// One file of an archive being written: its name as stored ("/" as separator) and its bytes.
struct ZipFile {
  QString name;
  QByteArray bytes;
};

// The files, in order and deflated, as the bytes of a ZIP archive (libzip underneath), made wholly in
// memory; no files give a valid empty archive. Throws std::runtime_error when libzip refuses a name or
// cannot write the archive.
QByteArray encodeZip(const QList<ZipFile>& files);

// A ZIP archive written to a file one entry at a time: each entry is deflated and written when added, so
// neither the entries nor the archive are held in memory. The file is complete only after finish(); an
// archive dropped before that (or one whose write failed) is removed, so no half archive stays behind.
// Entries and the archive stay below 4 GiB and 65,535 entries (no ZIP64). Throws std::runtime_error
// when the file cannot be written, a name is empty or repeated, or a limit is passed.
class ZipFileWriter {
 public:
  explicit ZipFileWriter(const QString& path);
  ~ZipFileWriter();
  ZipFileWriter(const ZipFileWriter&) = delete;
  ZipFileWriter& operator=(const ZipFileWriter&) = delete;

  void add(const QString& name, const QByteArray& bytes);
  // Writes the central directory and closes the file.
  void finish();
  // Closes and removes the file.
  void discard();
  qsizetype entryCount() const { return m_entries.size(); }

 private:
  struct Entry {
    QByteArray name;
    quint32 crc = 0;
    quint64 compressedSize = 0;
    quint64 size = 0;
    quint64 offset = 0;
  };
  void write(const QByteArray& bytes);
  [[noreturn]] void fail(const QString& what);

  QFile m_file;
  QList<Entry> m_entries;
  QSet<QByteArray> m_names;
  bool m_finished = false;
};

}  // namespace kit
