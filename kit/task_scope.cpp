/*
 * Keeps two counts of unfinished background tasks, per scope and program-wide, and ends the
 * scope's life token on destruction.
 */
#include "kit/task_scope.h"

#include <atomic>

namespace kit {

namespace {
std::atomic<int> g_running{0};
}

TaskScope::TaskScope() = default;

TaskScope::~TaskScope() {
  m_life.end();
}

int TaskScope::runningInAnyScope() {
  return g_running.load();
}

void TaskScope::_started() {
  ++*m_count;
  ++g_running;
}

TaskScope::Leave::~Leave() {
  --*count;
  --g_running;
}

}  // namespace kit
