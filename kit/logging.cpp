/*
 * Sends each message to a bounded history, to stderr and to registered sinks. log works in two
 * phases: under the mutex it stamps and stores the entry and copies the sink list, then it prints
 * and calls the sinks with the mutex released. A sink can therefore call history, addSink or
 * removeSink without deadlocking.
 */
#include "kit/logging.h"

#include <QDateTime>

#include <cstdio>

namespace kit {

QString logLevelTitle(LogLevel level) {
  switch (level) {
    case LogLevel::Debug: return QStringLiteral("DEBUG");
    case LogLevel::Info: return QStringLiteral("INFO");
    case LogLevel::Warning: return QStringLiteral("WARNING");
    case LogLevel::Error: return QStringLiteral("ERROR");
  }
  return QStringLiteral("INFO");
}

Log::Log() : Log(Options{}) {}

Log::Log(Options options) : m_options(options) {}

void Log::log(LogLevel level, const QString& message, const QString& error, const QString& stackTrace) {
  std::vector<Sink> sinks;
  LogEntry entry{level, message, error, stackTrace, 0};
  {
    std::lock_guard lock(m_mutex);
    if (!m_options.enabled) return;
    // The clock gives milliseconds, so the last three digits are always zero.
    entry.timeMicros = QDateTime::currentMSecsSinceEpoch() * 1000;
    m_history.push_back(entry);
    // A limit of 0 drops even the entry just added, and a negative limit keeps everything.
    while (m_options.historyLimit >= 0 && m_history.size() > static_cast<size_t>(m_options.historyLimit)) {
      m_history.pop_front();
    }
    // Working from a copy means a sink removed during delivery may still receive this entry.
    for (const auto& [id, sink] : m_sinks) sinks.push_back(sink);
  }
  if (m_options.console) {
    const QByteArray line = formatConsole(entry).toUtf8();
    std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stderr);
    std::fputc('\n', stderr);
  }
  for (const auto& sink : sinks) {
    try {
      sink(entry);
    } catch (...) {
      // A faulty sink must never break logging.
    }
  }
}

std::vector<LogEntry> Log::history() const {
  std::lock_guard lock(m_mutex);
  return {m_history.begin(), m_history.end()};
}

void Log::clearHistory() {
  std::lock_guard lock(m_mutex);
  m_history.clear();
}

void Log::setConsoleEnabled(bool on) {
  std::lock_guard lock(m_mutex);
  m_options.console = on;
}

void Log::setEnabled(bool on) {
  std::lock_guard lock(m_mutex);
  m_options.enabled = on;
}

int Log::addSink(Sink sink) {
  std::lock_guard lock(m_mutex);
  // Ids count up and are not reused, so removing an old id cannot hit a newer sink.
  const int id = m_nextSink++;
  m_sinks.emplace_back(id, std::move(sink));
  return id;
}

void Log::removeSink(int id) {
  std::lock_guard lock(m_mutex);
  std::erase_if(m_sinks, [id](const auto& s) { return s.first == id; });
}

QString Log::formatConsole(const LogEntry& entry) {
  const QString time =
      QDateTime::fromMSecsSinceEpoch(entry.timeMicros / 1000).toString(QStringLiteral("HH:mm:ss"));
  QString line = time + QLatin1Char(' ') + logLevelTitle(entry.level) + QLatin1Char(' ') + entry.message;
  if (!entry.error.isEmpty()) line += QStringLiteral("\n  error: ") + entry.error;
  if (!entry.stackTrace.isEmpty()) line += QStringLiteral("\n  stack: ") + entry.stackTrace;
  return line;
}

}  // namespace kit
