#pragma once

#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <chrono>
#include <stdexcept>

namespace kit {

struct ProcessOutput {
  int exitCode = 0;
  QString standardOutput;
  QString standardError;
};

// The program did not start, crashed, or passed its time limit (it is then killed).
class ProcessError : public std::runtime_error {
 public:
  explicit ProcessError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

// Runs one program with its arguments and a time limit, never through a shell, and awaits its end
// without blocking the event loop. Fakes replace it in tests.
class ProcessRunner {
 public:
  virtual ~ProcessRunner() = default;
  // Throws ProcessError; a non-zero exit code is an answer, not an error.
  virtual QCoro::Task<ProcessOutput> run(QString program, QStringList arguments, std::chrono::milliseconds timeLimit) = 0;
};

class SystemProcessRunner final : public ProcessRunner {
 public:
  QCoro::Task<ProcessOutput> run(QString program, QStringList arguments, std::chrono::milliseconds timeLimit) override;
};

}  // namespace kit
