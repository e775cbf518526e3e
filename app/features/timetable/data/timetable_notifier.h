#pragma once

#include "features/timetable/domain/weekly_timetable.h"
#include "kit/notifier.h"
#include "kit/provider.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

struct AuthSessionState;

// One class's week of one school, kept in the "settings" box under "timetable_" + school id + "_" +
// class. It always saves under the school and class it was made for, and writes that class into the
// week, so a stored week that names another class is mended by its next save and never overwrites
// that class's week.
class TimetableNotifier : public kit::Notifier<WeeklyTimetable> {
 public:
  using SessionSource = std::function<AuthSessionState()>;

  TimetableNotifier(QString schoolId, QString className, SessionSource session);

  const QString& schoolId() const { return m_schoolId; }
  const QString& className() const { return m_className; }

  // Gives each listed day (0 = Monday) the periods, keeps the other days and their order, and saves.
  // Only staff may change a week: anyone else gets a StateError and nothing is written. A failing write
  // fails the task with the box's error; the state changes only once the box has taken the week.
  QCoro::Task<> applyToDays(QList<int> days, QList<Period> periods);

  static QString storageKey(const QString& schoolId, const QString& className);
  // The stored week of the class, or the built-in week when nothing readable is stored (the box not
  // open, a value that is not JSON text of a week, any required member missing or mistyped).
  static WeeklyTimetable _loadOrDefaultTimetable(const QString& schoolId, const QString& className);
  // A stored value read as a week: none when it is not JSON text of a readable week.
  static std::optional<WeeklyTimetable> _decodeStoredTimetable(const QVariant& stored);
  // The built-in week of the class, from 08:00.
  static WeeklyTimetable _defaultTimetable(const QString& className);

 private:
  QCoro::Task<> _saveTimetable(WeeklyTimetable week);

  QString m_schoolId;
  QString m_className;
  SessionSource m_session;
};

// The live class's week: the effective school ("school_001" when none) and the class of the teaching
// pickers ("Class_8" when none); made again, from the box, when either changes.
extern const kit::Provider<TimetableNotifier> timetableProvider;
// The class being edited in the timetable builder; "Class_8" at start.
extern const kit::Provider<kit::Notifier<QString>> selectedTimetableClassProvider;
// The builder's week: the same school rule, the builder's class. Independent of timetableProvider even
// for the same class: a save through one reaches the other when that one is made again.
extern const kit::Provider<TimetableNotifier> timetableBuilderProvider;
// The live class's periods today, evaluated when first read and again when its week changes.
extern const kit::Provider<QList<Period>> todayScheduleProvider;
// The live class's period running now, likewise; no timer of its own.
extern const kit::Provider<std::optional<Period>> currentPeriodProvider;
