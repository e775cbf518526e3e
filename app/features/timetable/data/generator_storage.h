#pragma once

#include "core/people/staff_leave.h"
#include "features/timetable/domain/generator_records.h"
#include "kit/notifier.h"
#include "kit/provider.h"

#include <QCoroTask>
#include <QList>
#include <QSet>
#include <QString>

struct AuthSessionState;

// The effective school's approved staff leaves as the live listener last delivered them, in its order
// (newest start first); empty until a first list arrives. A failure after a list keeps that list.
extern const kit::Provider<kit::Notifier<QList<StaffLeave>>> approvedLeavesProvider;

// The generator's unavailable set for the week of the clock's today (Monday to Saturday; on a Sunday the
// week that ends that day): "<staff name>|<day index>" for each day a leave touches, both ends counted,
// times of day ignored.
QSet<QString> unavailableTeachersThisWeek(const QList<StaffLeave>& leaves);

// Writes each generated class's week, in order, under "timetable_" + school id + "_" + class; the other
// classes' weeks stay as they are. Only staff may: anyone else gets a StateError and nothing is written.
// A failed write fails the task at that class; the classes before it are written.
QCoro::Task<> saveGeneratedSchedules(AuthSessionState session, QString schoolId,
                                     GeneratedSchedules schedules);
