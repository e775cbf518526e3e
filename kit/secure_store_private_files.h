#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Owner-only files for the secure stores: written whole through a temporary file and a
// rename (a crash leaves the old file or the new one, never half of one), mode 0600.
namespace kit::securefiles {

struct FileContent {
  enum class Status { Ok, Missing, Error } status = Status::Error;
  QByteArray bytes;
  QString error;
};

FileContent readPrivateFile(const QString& path);
std::optional<QString> writePrivateFile(const QString& path, const QByteArray& bytes);
// Creates the file only when no file of that name exists; true when this call created it.
// Nullopt error and false: someone else's file won the race and stays.
struct CreateOutcome {
  bool created = false;
  std::optional<QString> error;
};
CreateOutcome createPrivateFileOnce(const QString& path, const QByteArray& bytes);
// A missing file counts as removed.
std::optional<QString> removePrivateFile(const QString& path);
// Creates missing folders with mode 0700; existing ones are left as they are.
std::optional<QString> ensurePrivateDir(const QString& path);

// Holds an exclusive lock on `path` (created 0600) for its lifetime, across processes too.
class FileLock {
 public:
  explicit FileLock(const QString& path);
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  const std::optional<QString>& error() const { return m_error; }

 private:
  int m_fd = -1;
  std::optional<QString> m_error;
};

}  // namespace kit::securefiles
