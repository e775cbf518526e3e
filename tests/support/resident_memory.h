#pragma once

#include <QFile>

namespace lumora::test {

// The process's resident memory in bytes (Linux), 0 when it cannot be read.
inline qint64 residentBytes() {
  QFile statm(QStringLiteral("/proc/self/statm"));
  if (!statm.open(QIODevice::ReadOnly)) return 0;
  return statm.readAll().split(' ').value(1).toLongLong() * 4096;
}

}  // namespace lumora::test
