#pragma once

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QString>
#include <QStringList>

#include <sys/stat.h>

namespace lumora::test {

// Permission bits of a file or folder (a link itself, not its target), -1 when it cannot be inspected.
inline int modeOf(const QString& path) {
  struct stat st {};
  if (::lstat(QFile::encodeName(path).constData(), &st) != 0) return -1;
  return static_cast<int>(st.st_mode & 07777);
}

// "relative-path mode" (". 0700" for the root) of everything at or below `root`, and of the ones
// whose group or others have any right.
struct TreeModes {
  QStringList all;
  QStringList openToOthers;
};

inline TreeModes modesBelow(const QString& root) {
  TreeModes modes;
  auto note = [&](const QString& path) {
    const int mode = modeOf(path);
    const QString line =
        QStringLiteral("%1 %2").arg(QDir(root).relativeFilePath(path)).arg(mode, 4, 8, QChar(u'0'));
    modes.all << line;
    if (mode & 077) modes.openToOthers << line;
  };
  note(root);
  QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) note(it.next());
  return modes;
}

}  // namespace lumora::test
