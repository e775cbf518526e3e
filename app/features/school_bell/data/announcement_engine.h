#pragma once

#include "features/school_bell/data/school_announcement_service.h"
#include "features/timetable/domain/period.h"
#include "kit/clock.h"
#include "kit/date_time.h"
#include "kit/provider.h"
#include "kit/task_scope.h"

#include <QCoroTask>
#include <QDate>
#include <QList>

#include <chrono>
#include <functional>

// Runs the school day unattended: at start and every 20 s it plans today again from the live class's
// week and announces each event that fell due at most 120 s ago and has no once-only record yet. Ticks
// may overlap; the record is stored before the announcement starts, so none repeats an event. It does
// nothing while the engine is switched off, and then reads nothing but the box.
class AnnouncementEngine {
 public:
  using PeriodsSource = std::function<QList<Period>(const kit::LocalDateTime& now)>;

  static constexpr std::chrono::seconds kTickInterval{20};
  static constexpr std::chrono::seconds kLateLimit{120};

  AnnouncementEngine(SchoolAnnouncementService& service, PeriodsSource periods);

  // Runs one tick now and starts the periodic ticks.
  void start();
  // One look at the plan; fails when an announcement fails (its later events wait for the next tick).
  QCoro::Task<> tick();
  const kit::TaskScope& tasks() const { return m_tasks; }

 private:
  QCoro::Task<> _guardedTick();

  SchoolAnnouncementService& m_service;
  PeriodsSource m_periods;
  QDate m_recordsDay;  // the day whose earlier records were last cleared
  kit::TimerHandle m_timer;
  kit::TaskScope m_tasks;
};

// Made once by the root application, it runs the engine for the application's lifetime.
extern const kit::Provider<AnnouncementEngine> announcementEngineProvider;
