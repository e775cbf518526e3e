#include "kit/process_runner.h"

#include <QProcess>

#include <QCoroProcess>

#include <algorithm>

namespace kit {

QCoro::Task<ProcessOutput> SystemProcessRunner::run(QString program, QStringList arguments,
                                                    std::chrono::milliseconds timeLimit) {
  using namespace std::chrono;
  QProcess process;
  process.setProgram(program);
  process.setArguments(arguments);
  const auto begun = steady_clock::now();
  const bool started = co_await qCoro(process).start(QIODevice::ReadOnly, timeLimit);
  if (!started) {
    process.kill();
    process.waitForFinished(1000);
    throw ProcessError(QStringLiteral("%1 did not start: %2").arg(program, process.errorString()));
  }
  const auto left = std::max(milliseconds(1), timeLimit - duration_cast<milliseconds>(steady_clock::now() - begun));
  const bool finished = co_await qCoro(process).waitForFinished(left);
  if (!finished) {
    process.kill();
    process.waitForFinished(1000);
    throw ProcessError(QStringLiteral("%1 passed its time limit of %2 ms").arg(program, QString::number(timeLimit.count())));
  }
  if (process.exitStatus() == QProcess::CrashExit) throw ProcessError(program + QStringLiteral(" crashed"));
  co_return ProcessOutput{process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
                          QString::fromUtf8(process.readAllStandardError())};
}

}  // namespace kit
