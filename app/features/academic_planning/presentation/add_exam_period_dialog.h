#pragma once

#include "features/academic_planning/domain/academic_year.h"

#include <functional>

class AppDialog;
class QWidget;

// The dialog that adds an exam window to the year: a name and a first and last day, both picked
// inside the year (the last day from the picked first one on). "Add" is enabled once the name, without
// surrounding blanks, is not empty and both days are picked; it closes the dialog and hands the new
// period to `onAdd`. Nothing checks that the first day comes before the last: such a window holds no
// day. Its fields are named "examName", "examPickStart" and "examPickEnd"; Cancel is answer 0, Add 1.
namespace AddExamPeriodDialog {
AppDialog* open(QWidget* context, const AcademicYear& year, std::function<void(ExamPeriod)> onAdd);
}
