#include "kit/process_runner.h"

#include "kit/async.h"
#include "kit/clock.h"

#include <QProcess>

#include <algorithm>
#include <optional>

namespace kit {

QCoro::Task<ProcessOutput> SystemProcessRunner::run(QString program, QStringList arguments,
                                                    std::chrono::milliseconds timeLimit) {
  using namespace std::chrono;
  QProcess process;
  process.setProgram(program);
  process.setArguments(arguments);
  const auto begun = steady_clock::now();
  // Awaiting the start signal alone would wait out the whole limit for a program that cannot start: its
  // failure is a signal of its own. Both are caught as they come (a quick program may have started and
  // ended before this goes on).
  kit::Future<bool> starting;  // true once started, false once it cannot start
  kit::Future<bool> ending;
  QObject::connect(&process, &QProcess::started, &process, [starting]() mutable { starting.complete(true); });
  QObject::connect(&process, &QProcess::errorOccurred, &process, [starting](QProcess::ProcessError error) mutable {
    if (error == QProcess::FailedToStart) starting.complete(false);
  });
  QObject::connect(&process, &QProcess::finished, &process, [ending]() mutable { ending.complete(true); });
  process.start(QIODevice::ReadOnly);
  SystemClock wall;  // the limit is real time, whatever clock the program's timers run on
  const std::optional<bool> began = co_await withTimeout(starting, timeLimit, wall);
  if (!began || !*began) {
    process.kill();
    process.waitForFinished(1000);
    if (began) throw ProcessError(QStringLiteral("%1 did not start: %2").arg(program, process.errorString()));
    throw ProcessError(QStringLiteral("%1 did not start within %2 ms").arg(program, QString::number(timeLimit.count())));
  }
  const auto left = std::max(milliseconds(1), timeLimit - duration_cast<milliseconds>(steady_clock::now() - begun));
  const std::optional<bool> finished = co_await withTimeout(ending, left, wall);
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
