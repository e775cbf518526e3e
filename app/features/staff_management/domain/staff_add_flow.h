#pragma once

#include "core/people/staff_profile.h"

#include <QCoroTask>
#include <QString>

namespace kit {
class ProviderContainer;
}

// What adding one staff member came to.
struct StaffAddOutcome {
  enum class Kind {
    abandoned,    // the school record could not be read: nothing was saved
    loginMade,    // saved, and the server made the login
    noLogin,      // saved (or queued), but no login was made (usually no connection)
    loginFailed,  // saved, but reading the server's answer failed (`error`)
  };
  Kind kind = Kind::abandoned;
  StaffProfile record;  // as stored: its id, code and employee id
  QString loginId;      // employeeId@schoolId.staff.local in lower case
  QString temporaryPassword;
  QString error;
};

// Adds a staff member: the next staff ID code of the year after the school's stored (or cached) codes
// with the school's prefix ("SCH" without a school record), the employee id made of it, saved through
// the staff service (queued when offline), the school's staff list restarted from the cache, then a
// login asked of the server. The temporary password is handed back for one showing and kept nowhere.
class StaffAddFlow {
 public:
  static QCoro::Task<StaffAddOutcome> run(kit::ProviderContainer& container, QString name, QString mobile,
                                          QString schoolId, StaffType type);
  static QString loginIdOf(const QString& employeeId, const QString& schoolId);
};
