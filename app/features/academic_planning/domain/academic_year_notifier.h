#pragma once

#include "features/academic_planning/domain/academic_year.h"
#include "kit/notifier.h"
#include "kit/provider.h"

#include <QCoroTask>

#include <functional>

struct AuthSessionState;

// The academic year in force, kept in the "settings" box under "academic_year". While nothing
// readable is stored, the built-in year of the day the notifier is made stands in (so an installation
// that never saved a year moves on at the first start from 1 April).
class AcademicYearNotifier : public kit::Notifier<AcademicYear> {
 public:
  static constexpr const char* kKey = "academic_year";
  using SessionSource = std::function<AuthSessionState()>;

  explicit AcademicYearNotifier(SessionSource session);

  // Stores the year and then makes it the state. Only staff may replace the school's year: anyone else
  // gets a StateError and nothing is written. A failing write fails the task with the box's error and
  // leaves the state as it was.
  QCoro::Task<> save(AcademicYear year);

  // The stored year, or the built-in one when nothing readable is stored (nothing is written back).
  static AcademicYear _loadOrDefault();

 private:
  SessionSource m_session;
};

extern const kit::Provider<AcademicYearNotifier> academicYearProvider;
