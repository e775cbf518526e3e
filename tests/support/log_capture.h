#pragma once

#include "kit/logging.h"

#include <QString>

#include <vector>

namespace lumora::test {

// Collects the entries of a log while it lives (pass AppLogger::instance() for the program's logger).
class LogCapture {
 public:
  explicit LogCapture(kit::Log& log) : m_log(log) {
    m_id = m_log.addSink([this](const kit::LogEntry& e) { entries.push_back(e); });
  }
  ~LogCapture() { m_log.removeSink(m_id); }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  // An entry of `level` whose message begins with `prefix`.
  bool has(kit::LogLevel level, const QString& prefix) const {
    for (const auto& e : entries)
      if (e.level == level && e.message.startsWith(prefix)) return true;
    return false;
  }
  // An entry of any level whose message holds `fragment`.
  bool contains(const QString& fragment) const {
    for (const auto& e : entries)
      if (e.message.contains(fragment)) return true;
    return false;
  }

  std::vector<kit::LogEntry> entries;

 private:
  kit::Log& m_log;
  int m_id = 0;
};

}  // namespace lumora::test
