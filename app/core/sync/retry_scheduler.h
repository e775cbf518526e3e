#pragma once

#include "kit/date_time.h"

#include <chrono>

// The wait after each failed attempt of a queue entry: 1, 2, 5, 10, 30, 60, 300, 900, 1800 seconds for
// attempts 1 to 9, and an hour from the tenth on.
class RetryScheduler {
 public:
  // `attempt` counts the failed attempts including the one just made; 0 or less waits not at all.
  static std::chrono::seconds delayFor(int attempt);
  // Now (by the kit's clock) plus delayFor(attempt).
  static kit::LocalDateTime nextRetryAt(int attempt);
};
