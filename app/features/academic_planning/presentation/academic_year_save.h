#pragma once

#include "features/academic_planning/domain/academic_year.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

class AcademicYearNotifier;

// Saves a changed academic year for a screen. A refusal or a failing write shows a red snack bar with
// the reason over `context` (while it is still shown) and leaves the year in force as it was.
QCoro::Task<> saveAcademicYearFrom(QPointer<QWidget> context, AcademicYearNotifier* notifier,
                                   AcademicYear year);
