#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Owner-only files and folders: everything the program keeps under its data root (the secure stores,
// databases, cached files) is for the signed-in user of this machine alone: folders 0700, files 0600.
// Whole-file writes go through a temporary file and a rename (a crash leaves the old file or the new
// one, never half of one).
namespace kit::privatefiles {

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
// Adds `bytes` at the end of the file, made 0600 when it is new; a file that is not a regular file of
// ours is refused. Whole appends of a few kilobytes from one process do not interleave.
std::optional<QString> appendPrivateFile(const QString& path, const QByteArray& bytes);
// A missing file counts as removed.
std::optional<QString> removePrivateFile(const QString& path);
// Creates missing folders with mode 0700. The folder itself, when it exists already and is ours, loses
// its group and other rights (a folder an older version or the umask left open); existing folders above
// it are left as they are.
std::optional<QString> ensurePrivateDir(const QString& path);
// Creates an empty file of mode 0600 when none exists; an existing file of ours loses its group and
// other rights. For files another library opens by name (a database), so it never creates them open.
std::optional<QString> ensurePrivateFile(const QString& path);
// As ensurePrivateFile for a file that may be absent: a missing file is left missing.
std::optional<QString> tightenIfPresent(const QString& path);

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

}  // namespace kit::privatefiles
