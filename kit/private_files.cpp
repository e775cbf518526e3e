/*
 * Reads, writes, locks and narrows the rights of files with plain POSIX calls, reporting failures
 * as text. A whole-file write builds a synced temporary file in the target's folder, gives it the
 * final name by rename() or link(), then syncs the folder; another order would lose the
 * all-or-nothing result. Rights are checked and changed on an open descriptor, so both steps
 * concern the same object even if the path is renamed meanwhile.
 */
#include "kit/private_files.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kit::privatefiles {

namespace {

QString describe(const QString& what, const QString& path, int err) {
  char buf[256];
  // GNU strerror_r may return a static text and leave buf untouched, so only the returned pointer
  // counts.
  const char* text = ::strerror_r(err, buf, sizeof buf);
  return QStringLiteral("%1 %2: %3").arg(what, path, QString::fromLocal8Bit(text));
}

QByteArray native(const QString& path) {
  return QFile::encodeName(path);
}

// write() may take less than asked: of 10000 bytes it may accept 4096, and the loop goes on with
// the other 5904. On false, part of the bytes may already be written.
bool writeAll(int fd, const QByteArray& bytes) {
  const char* p = bytes.constData();
  qsizetype left = bytes.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, p, static_cast<size_t>(left));
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    left -= n;
  }
  return true;
}

// The rename is only durable once the folder's entry is on disk too.
void syncFolderOf(const QString& path) {
  const int dir =
      ::open(native(QFileInfo(path).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return;
  ::fsync(dir);
  ::close(dir);
}

// A fully written, synced temporary file beside `path`; its name, or an error.
struct TempFile {
  QByteArray name;
  std::optional<QString> error;
};

TempFile writeTemp(const QString& path, const QByteArray& bytes) {
  TempFile t;
  // mkostemp() replaces the six X in place, so name ends up as the real one. Staying in the
  // target's folder keeps the file on one file system, which rename() and link() need.
  t.name = native(path) + ".tmp-XXXXXX";
  const int fd = ::mkostemp(t.name.data(), O_CLOEXEC);  // mode 0600
  if (fd < 0) {
    t.error = describe(QStringLiteral("cannot create a file beside"), path, errno);
    return t;
  }
  // The rights are set before the first byte goes in. The sync comes before the caller's rename or
  // link, so that a crash cannot leave the final name on contents not yet on disk.
  bool ok = ::fchmod(fd, S_IRUSR | S_IWUSR) == 0 && writeAll(fd, bytes) && ::fsync(fd) == 0;
  // Kept here because close() and unlink() may overwrite errno.
  const int err = errno;
  if (::close(fd) != 0) ok = false;
  if (!ok) {
    ::unlink(t.name.constData());
    t.error = describe(QStringLiteral("cannot write"), path, err);
  }
  return t;
}

}  // namespace

// The status leaves Error only for a missing file or once the end is reached. After a read that
// fails midway, bytes holds the part read so far, so look at the status first.
FileContent readPrivateFile(const QString& path) {
  FileContent out;
  const int fd = ::open(native(path).constData(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) {
      out.status = FileContent::Status::Missing;
    } else {
      out.error = describe(QStringLiteral("cannot open"), path, errno);
    }
    return out;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    out.error = QStringLiteral("cannot read %1: not a regular file").arg(path);
    ::close(fd);
    return out;
  }
  char buf[8192];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      out.error = describe(QStringLiteral("cannot read"), path, errno);
      ::close(fd);
      return out;
    }
    out.bytes.append(buf, n);
  }
  ::close(fd);
  out.status = FileContent::Status::Ok;
  return out;
}

// A symbolic link at `path` is itself replaced, not the file it leads to.
std::optional<QString> writePrivateFile(const QString& path, const QByteArray& bytes) {
  const TempFile t = writeTemp(path, bytes);
  if (t.error) return t.error;
  if (::rename(t.name.constData(), native(path).constData()) != 0) {
    const int err = errno;
    ::unlink(t.name.constData());
    return describe(QStringLiteral("cannot replace"), path, err);
  }
  syncFolderOf(path);
  return std::nullopt;
}

// The bytes are complete before link() gives them their name, so nobody can read the new file
// half-written, as they could with O_EXCL and a later write. EEXIST leaves `created` false without
// an error.
CreateOutcome createPrivateFileOnce(const QString& path, const QByteArray& bytes) {
  CreateOutcome out;
  const TempFile t = writeTemp(path, bytes);
  if (t.error) {
    out.error = t.error;
    return out;
  }
  // link() never replaces an existing name, unlike rename().
  const int rc = ::link(t.name.constData(), native(path).constData());
  const int err = errno;
  ::unlink(t.name.constData());
  if (rc == 0) {
    syncFolderOf(path);
    out.created = true;
  } else if (err != EEXIST) {
    out.error = describe(QStringLiteral("cannot create"), path, err);
  }
  return out;
}

std::optional<QString> appendPrivateFile(const QString& path, const QByteArray& bytes) {
  const int fd = ::open(native(path).constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW,
                        S_IRUSR | S_IWUSR);
  if (fd < 0) return describe(QStringLiteral("cannot open"), path, errno);
  struct stat st {};
  std::optional<QString> err;
  // Each test runs only when the ones before it passed: a refused file gets neither new rights nor
  // bytes, and one of mode 0644 becomes 0600 before anything is added.
  if (::fstat(fd, &st) != 0) {
    err = describe(QStringLiteral("cannot inspect"), path, errno);
  } else if (!S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
    err = QStringLiteral("cannot append to %1: not a file of ours").arg(path);
  } else if ((st.st_mode & 0777) != (S_IRUSR | S_IWUSR) && ::fchmod(fd, S_IRUSR | S_IWUSR) != 0) {
    err = describe(QStringLiteral("cannot make private"), path, errno);
  } else if (!writeAll(fd, bytes) || ::fsync(fd) != 0) {
    err = describe(QStringLiteral("cannot write"), path, errno);
  }
  ::close(fd);
  return err;
}

std::optional<QString> removePrivateFile(const QString& path) {
  if (::unlink(native(path).constData()) != 0 && errno != ENOENT) {
    return describe(QStringLiteral("cannot remove"), path, errno);
  }
  syncFolderOf(path);
  return std::nullopt;
}

namespace {

constexpr mode_t kOpenToOthers = S_IRWXG | S_IRWXO;

// Drops the group and other rights of an object of ours; someone else's is left to its owner.
std::optional<QString> tighten(int fd, const struct stat& st, const QString& path) {
  // A folder of 0755 has 0055 left under the mask 0077 and becomes 0700. The sticky bit stays:
  // 01777 becomes 01700.
  if (st.st_uid != ::geteuid() || (st.st_mode & kOpenToOthers) == 0) return std::nullopt;
  if (::fchmod(fd, (st.st_mode & 07777) & ~kOpenToOthers) != 0)
    return describe(QStringLiteral("cannot make private"), path, errno);
  return std::nullopt;
}

std::optional<QString> tightenPath(const QString& path, bool mustExist) {
  // O_NONBLOCK keeps the open from waiting for a writer when the path is a FIFO.
  const int fd = ::open(native(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    if (errno == ENOENT && !mustExist) return std::nullopt;
    return describe(QStringLiteral("cannot open"), path, errno);
  }
  struct stat st {};
  std::optional<QString> err;
  if (::fstat(fd, &st) != 0) {
    err = describe(QStringLiteral("cannot inspect"), path, errno);
  } else {
    err = tighten(fd, st, path);
  }
  ::close(fd);
  return err;
}

}  // namespace

std::optional<QString> ensurePrivateDir(const QString& path) {
  // A trailing slash must go: for "/a/b/" absolutePath() gives "/a/b", and the parent below would
  // be the folder itself.
  const QString clean = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
  if (QFileInfo(clean).isDir()) return tightenPath(clean, true);
  const QString parent = QFileInfo(clean).absolutePath();
  // With only /a there, a call for /a/b/c first makes /a/b by recursion, then c.
  if (parent != clean && !QFileInfo(parent).isDir()) {
    if (auto err = ensurePrivateDir(parent)) return err;
  }
  if (::mkdir(native(clean).constData(), S_IRWXU) != 0 && errno != EEXIST) {
    return describe(QStringLiteral("cannot create the folder"), clean, errno);
  }
  // mkdir() gives EEXIST for a plain file too; this test tells the two apart.
  if (!QFileInfo(clean).isDir())
    return QStringLiteral("cannot create the folder %1: a file has its name").arg(clean);
  // EEXIST: another process made it meanwhile, perhaps with looser rights.
  return tightenPath(clean, true);
}

std::optional<QString> ensurePrivateFile(const QString& path) {
  const int fd = ::open(native(path).constData(), O_RDONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
  if (fd >= 0) {
    // The umask may have taken the owner's own rights too.
    const bool ok = ::fchmod(fd, S_IRUSR | S_IWUSR) == 0;
    const int err = errno;
    ::close(fd);
    if (!ok) return describe(QStringLiteral("cannot make private"), path, err);
    return std::nullopt;
  }
  if (errno != EEXIST) return describe(QStringLiteral("cannot create"), path, errno);
  return tightenPath(path, true);
}

std::optional<QString> tightenIfPresent(const QString& path) {
  return tightenPath(path, false);
}

// Waits without limit for the lock and reports failure only through error(), so callers must look
// there before relying on it. flock() belongs to the open file description: a second FileLock on
// the same file in one thread would wait forever.
FileLock::FileLock(const QString& path) {
  m_fd = ::open(native(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, S_IRUSR | S_IWUSR);
  if (m_fd < 0) {
    m_error = describe(QStringLiteral("cannot open the lock"), path, errno);
    return;
  }
  int rc;
  do {
    rc = ::flock(m_fd, LOCK_EX);
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) {
    m_error = describe(QStringLiteral("cannot lock"), path, errno);
    ::close(m_fd);
    // Keeps the destructor from closing a number that may by then belong to another file.
    m_fd = -1;
  }
}

FileLock::~FileLock() {
  if (m_fd >= 0) ::close(m_fd);  // closing releases the lock
}

}  // namespace kit::privatefiles
