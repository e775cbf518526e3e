/*
 * Looks the wait up in a fixed table and adds it to the current time.
 */
#include "core/sync/retry_scheduler.h"

#include <algorithm>
#include <array>

std::chrono::seconds RetryScheduler::delayFor(int attempt) {
  static constexpr std::array<int, 10> kSeconds{1, 2, 5, 10, 30, 60, 300, 900, 1800, 3600};
  if (attempt <= 0) return std::chrono::seconds(0);
  // Attempt 3 reads index 2, 5 seconds; attempt 12 is capped at 10 and reads index 9.
  const std::size_t index = std::min<std::size_t>(static_cast<std::size_t>(attempt), kSeconds.size()) - 1;
  return std::chrono::seconds(kSeconds[index]);
}

kit::LocalDateTime RetryScheduler::nextRetryAt(int attempt) {
  return kit::LocalDateTime::now() + delayFor(attempt);
}
