/*
 * Opens the monthly register through the router and reads it back as plain text. A test seeds the
 * roster and the stored days first, then opens the page, and then compares cells of the grid's
 * model or the ids that the filters leave visible.
 */
#pragma once

// The register screen in the application's router, on the attendance device (teacher of s1, 5 March 2025).
#include "core/attendance/attendance_register.h"
#include "features/attendance/presentation/attendance_register_grid.h"
#include "features/attendance/presentation/physical_attendance_register_page.h"

#include "attendance_page_fixture.h"

namespace attendance_test {

class RegisterPageDevice : public AttendancePageDevice {
 protected:
  PhysicalAttendanceRegisterPage* openRegister(QSize size = {1280, 720}) {
    return pageAt<PhysicalAttendanceRegisterPage>("/attendance_register", size);
  }
  // The json maps student ids to status numbers, such as {"c01":0,"c02":1} for present and absent.
  void storeDay(int day, const QString& json, int month = 3) {
    settings().put(AttendanceKeys::dayMapKey("s1", "Class_8", AttendanceKeys::dayTextOf(2025, month, day)),
                   json);
  }
  static QString cell(PhysicalAttendanceRegisterPage* page, int row, int column) {
    AttendanceRegisterModel* model = page->grid()->model();
    return model->data(model->index(row, column)).toString();
  }
  static QStringList visibleIds(PhysicalAttendanceRegisterPage* page) {
    QStringList ids;
    for (const Student& s : page->_visibleStudents()) ids << s.id;
    return ids;
  }
};

}  // namespace attendance_test
