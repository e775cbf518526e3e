#pragma once

#include "kit/clock.h"
#include "kit/provider.h"
#include "kit/task_scope.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <chrono>
#include <optional>

// Keeps the snapshot of the class being taught fresh: from `start` on it captures and stores it every
// 2 seconds, and 300 ms after the last change of the chapter runtime, the chapter paths or the live
// whiteboard, one save at a time. Idle until the first `start`; timers run on the process clock.
class AutoSaveEngine : public QObject {
 public:
  static constexpr std::chrono::milliseconds kPeriod{2000};
  static constexpr std::chrono::milliseconds kDebounce{300};
  // A save that takes longer is reported.
  static constexpr std::chrono::milliseconds kSaveBudget{100};

  explicit AutoSaveEngine(kit::ProviderContainer& container);
  ~AutoSaveEngine() override;

  // Saves `sessionId` from now on (in place of any other) and restarts the 2-second period.
  void start(const QString& sessionId);
  // Cancels both timers and forgets the session; changes then schedule nothing.
  void stop();

  // The session being saved; none before `start` and after `stop`.
  const std::optional<QString>& sessionId() const { return m_sessionId; }

 private:
  void _scheduleSave();
  void _saveNow();
  QCoro::Task<> _saveCycle(QString sessionId);

  kit::ProviderContainer& m_container;
  std::optional<QString> m_sessionId;
  kit::TimerHandle m_periodic;
  kit::TimerHandle m_change;
  bool m_saving = false;
  kit::TaskScope m_tasks;
};

extern const kit::Provider<AutoSaveEngine> autoSaveEngineProvider;
