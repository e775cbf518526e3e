/*
 * Adds one staff member in a fixed order: read the school's prefix, work out the next code, save
 * the record, take over what was stored, then ask for a login. The login request carries the
 * stored id and code, so it cannot come before the save. An exception while reading the school
 * ends as `abandoned` and one from the login step as `loginFailed`; those from fetching or saving
 * staff reach the caller.
 */
#include "features/staff_management/domain/staff_add_flow.h"

#include "core/functions/cloud_functions_service.h"
#include "core/people/staff_firestore_service.h"
#include "core/people/staff_id_generator.h"
#include "core/school_context/data/school_firestore_service.h"
#include "kit/provider.h"

#include <exception>

QString StaffAddFlow::loginIdOf(const QString& employeeId, const QString& schoolId) {
  return staffLoginAddress(employeeId, schoolId);
}

QCoro::Task<StaffAddOutcome> StaffAddFlow::run(kit::ProviderContainer& container, QString name,
                                               QString mobile, QString schoolId, StaffType type) {
  SchoolFirestoreService& schools = container.read(schoolFirestoreServiceProvider);
  StaffFirestoreService& staff = container.read(staffFirestoreServiceProvider);
  CloudFunctionsService& functions = container.read(cloudFunctionsServiceProvider);
  StaffAddOutcome outcome;
  QString prefix = QStringLiteral("SCH");
  try {
    const std::optional<School> school = co_await schools.getSchool(schoolId);
    if (school) prefix = school->codePrefix;
  } catch (const std::exception&) {
    // The outcome still has its default kind, `abandoned`, and nothing has been written yet.
    co_return outcome;
  }

  const QList<StaffProfile> known = co_await staff.fetchStaff(schoolId);
  QStringList codes;
  for (const StaffProfile& s : known) codes << s.staffIdCode;
  // Read once, so that the sequence and the code agree on the year even around midnight on 31
  // December.
  const int year = kit::LocalDateTime::now().year();
  const QString code =
      StaffIdGenerator::generate(prefix, StaffIdGenerator::nextSequence(codes, prefix, year), year);
  StaffProfile record;
  record.schoolId = schoolId;
  record.employeeId = StaffIdGenerator::employeeIdOf(code);
  record.staffIdCode = code;
  record.name = name;
  record.type = type;
  record.mobile = mobile;
  record.joiningDate = kit::LocalDateTime::now();
  const QString id = co_await staff.saveStaff(record);
  record.id = id;
  // The service may have drawn another code on a clash: the login takes what is stored.
  for (const StaffProfile& s : staff.cachedStaff(schoolId)) {
    // If the cache does not hold the id, the record built above stands.
    if (s.id == id) record = s;
  }
  outcome.record = record;
  // Comes after the save, so that the restarted list can include the new member.
  container.invalidate(staffListStreamProvider, schoolId);

  // The server call is the one for bulk imports, here with a list of one.
  const QVariantList entries{QVariantMap{{"staffId", id},
                                         {"employeeId", record.employeeId},
                                         {"staffIdCode", record.staffIdCode},
                                         {"name", record.name},
                                         {"kind", type == StaffType::teacher ? "teacher" : "staff"}}};
  try {
    const QVariantMap answer = co_await functions.provisionStaffBulkImportLogins(schoolId, entries);
    bool counted = true;
    // A missing count takes the default 0, which converts, and so ends as `noLogin`; only a value
    // that cannot be converted clears `counted`.
    const qlonglong provisioned = answer.value(QStringLiteral("provisioned"), 0).toLongLong(&counted);
    // Caught just below, so it ends as `loginFailed` with this text while the record stays saved.
    if (!counted) throw std::runtime_error("the answer's provisioned count is not a number");
    if (provisioned < 1) {
      outcome.kind = StaffAddOutcome::Kind::noLogin;
      co_return outcome;
    }
    outcome.kind = StaffAddOutcome::Kind::loginMade;
    outcome.loginId = loginIdOf(record.employeeId, schoolId);
    outcome.temporaryPassword = answer.value(QStringLiteral("temporaryPassword")).toString();
  } catch (const std::exception& e) {
    outcome.kind = StaffAddOutcome::Kind::loginFailed;
    outcome.error = QString::fromUtf8(e.what());
  }
  co_return outcome;
}
