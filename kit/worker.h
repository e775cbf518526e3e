#pragma once

#include <QCoroFuture>
#include <QCoroTask>
#include <QtConcurrent>

#include <exception>
#include <optional>
#include <type_traits>
#include <utility>

namespace kit {

// Runs `job` on the shared worker pool and gives its result back to the awaiting coroutine. An
// exception the job throws is thrown again here, its type unchanged: QtConcurrent carries only its
// own exception type across threads, so the job's failure travels as an exception_ptr.
template <class Job>
QCoro::Task<std::invoke_result_t<Job&>> onWorker(Job job) {
  using Result = std::invoke_result_t<Job&>;
  auto guarded = [job = std::move(job)]() mutable -> std::pair<std::optional<Result>, std::exception_ptr> {
    try {
      return {job(), nullptr};
    } catch (...) {
      return {std::nullopt, std::current_exception()};
    }
  };
  QFuture<std::pair<std::optional<Result>, std::exception_ptr>> running = QtConcurrent::run(std::move(guarded));
  auto [result, failure] = co_await running;
  if (failure) std::rethrow_exception(failure);
  co_return std::move(*result);
}

}  // namespace kit
