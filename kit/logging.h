#pragma once

#include <QString>

#include <deque>
#include <functional>
#include <mutex>
#include <vector>

namespace kit {

enum class LogLevel { Debug, Info, Warning, Error };

QString logLevelTitle(LogLevel level);

struct LogEntry {
  LogLevel level = LogLevel::Info;
  QString message;
  QString error;       // text of the error object, empty when none was given
  QString stackTrace;  // empty when none was given
  qint64 timeMicros = 0;
};

// The logging facility: levels, console output and a bounded in-memory history.
// Never throws; safe to call from any thread.
class Log {
 public:
  struct Options {
    bool enabled = true;
    bool console = true;
    int historyLimit = 1000;
  };

  Log();
  explicit Log(Options options);

  void log(LogLevel level, const QString& message, const QString& error = {}, const QString& stackTrace = {});
  void debug(const QString& m) { log(LogLevel::Debug, m); }
  void info(const QString& m) { log(LogLevel::Info, m); }
  void warning(const QString& m) { log(LogLevel::Warning, m); }
  void error(const QString& m, const QString& error = {}, const QString& stack = {}) {
    log(LogLevel::Error, m, error, stack);
  }

  std::vector<LogEntry> history() const;
  void clearHistory();
  void setConsoleEnabled(bool on);
  void setEnabled(bool on);
  const Options& options() const { return m_options; }

  // A sink sees every entry after it is stored (tests and diagnostics screens).
  using Sink = std::function<void(const LogEntry&)>;
  int addSink(Sink sink);
  void removeSink(int id);

  // Console line in the facility's layout: "HH:mm:ss LEVEL message", then error and trace lines.
  static QString formatConsole(const LogEntry& entry);

 private:
  Options m_options;
  mutable std::mutex m_mutex;
  std::deque<LogEntry> m_history;
  std::vector<std::pair<int, Sink>> m_sinks;
  int m_nextSink = 1;
};

}  // namespace kit
