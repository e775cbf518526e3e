#pragma once

// What the benchmarks of services share: one application object for the event loop, and a way to run a
// coroutine to its end from a benchmark's synchronous body.
#include <QCoreApplication>

#include <QElapsedTimer>
#include <QProcess>
#include <QStringList>

#include <qcorotask.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace bench {

inline QCoreApplication* application() {
  static int argc = 1;
  static char name[] = "bench";
  static char* argv[] = {name, nullptr};
  static QCoreApplication* app = new QCoreApplication(argc, argv);
  return app;
}

// Runs a task to its end on the event loop (database opens and file work run on workers). A task that
// threw throws here too, after saying so on stderr: a benchmark whose work failed stops, loudly.
template <class T>
T run(QCoro::Task<T> task) {
  using Slot = std::conditional_t<std::is_void_v<T>, bool, T>;
  std::optional<Slot> out;
  std::exception_ptr failure;
  auto waiter = [](QCoro::Task<T> t, std::optional<Slot>* result, std::exception_ptr* thrown) -> QCoro::Task<> {
    try {
      if constexpr (std::is_void_v<T>) {
        co_await std::move(t);
        result->emplace(true);
      } else {
        result->emplace(co_await std::move(t));
      }
    } catch (...) {
      *thrown = std::current_exception();
    }
  }(std::move(task), &out, &failure);
  while (!out && !failure)
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
  if (failure) {
    try {
      std::rethrow_exception(failure);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "bench::run: the task threw: %s\n", e.what());
    } catch (...) {
      std::fprintf(stderr, "bench::run: the task threw\n");
    }
    std::rethrow_exception(failure);
  }
  if constexpr (!std::is_void_v<T>) return std::move(*out);
}

// Milliseconds `work` took.
template <class Work>
double millisecondsOf(Work&& work) {
  QElapsedTimer timer;
  timer.start();
  work();
  return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

// Runs a plain tool to its end, output thrown away; throws when it cannot start or fails.
inline void runTool(const QString& program, const QStringList& arguments) {
  QProcess tool;
  tool.setStandardOutputFile(QProcess::nullDevice());
  tool.start(program, arguments);
  if (!tool.waitForFinished(-1) || tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0) {
    throw std::runtime_error((program + QStringLiteral(" failed: ") + tool.errorString()).toStdString());
  }
}

// Our way and the plain tool's way of one job, measured in turns in the same run (a shared, loaded
// machine drifts: pairs side by side compare, runs apart do not). Reports min and median of each
// and their ratios as counters.
class SideBySide {
 public:
  void add(double oursMs, double toolMs) {
    m_ours.push_back(oursMs);
    m_tool.push_back(toolMs);
  }

  struct Counters {
    double oursMin, oursMedian, toolMin, toolMedian, ratioMin, ratioMedian;
  };
  Counters counters() const {
    const double oursMin = least(m_ours), toolMin = least(m_tool);
    const double oursMedian = median(m_ours), toolMedian = median(m_tool);
    return {oursMin,
            oursMedian,
            toolMin,
            toolMedian,
            toolMin > 0 ? oursMin / toolMin : 0,
            toolMedian > 0 ? oursMedian / toolMedian : 0};
  }

  void report(benchmark::State& state, const std::string& tool) const {
    const Counters c = counters();
    state.counters["ours_min_ms"] = c.oursMin;
    state.counters["ours_median_ms"] = c.oursMedian;
    state.counters[tool + "_min_ms"] = c.toolMin;
    state.counters[tool + "_median_ms"] = c.toolMedian;
    state.counters["ratio_min"] = c.ratioMin;
    state.counters["ratio_median"] = c.ratioMedian;
  }

 private:
  static double least(const std::vector<double>& v) { return v.empty() ? 0 : *std::min_element(v.begin(), v.end()); }
  static double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
  }

  std::vector<double> m_ours;
  std::vector<double> m_tool;
};

}  // namespace bench
