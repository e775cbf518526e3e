/*
 * Asks the operating system how much physical memory this process occupies, through a branch
 * chosen at compile time.
 */
#include "core/platform/resident_memory.h"

#include <QFile>

#if defined(Q_OS_WIN)
#include <windows.h>
#include <psapi.h>
#elif defined(Q_OS_UNIX)
#include <unistd.h>
#endif

qint64 residentMemoryBytes() {
#if defined(Q_OS_WIN)
  PROCESS_MEMORY_COUNTERS counters{};
  if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof(counters))) return 0;
  return static_cast<qint64>(counters.WorkingSetSize);
#elif defined(Q_OS_LINUX)
  // The second field of statm: resident pages.
  QFile statm(QStringLiteral("/proc/self/statm"));
  if (!statm.open(QIODevice::ReadOnly)) return 0;
  bool ok = false;
  // statm counts in pages: 2500 pages of 4096 bytes give 10240000. A missing field becomes empty
  // text, fails the conversion and ends as 0.
  const qint64 pages = statm.readAll().split(' ').value(1).trimmed().toLongLong(&ok);
  const long pageSize = sysconf(_SC_PAGESIZE);
  return ok && pageSize > 0 ? pages * pageSize : 0;
#else
  return 0;
#endif
}
