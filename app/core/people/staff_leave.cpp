/*
 * Turns a stored leave document into a StaffLeave, and leave statuses into their stored names and
 * back.
 */
#include "core/people/staff_leave.h"

#include "core/cloud/document_reader.h"

#include <array>

namespace {

// Indexed by the enum's numeric value in both directions, so the order must match LeaveStatus; a
// new status needs its name at the same position.
constexpr std::array<const char*, 3> kLeaveStatusNames = {"pending", "approved", "rejected"};

kit::LocalDateTime leaveMoment(const DocumentReader& read, const QString& key) {
  const std::optional<cloud::Timestamp> at = read.timestamp(key);
  // The clock is read anew for each missing date, so a request lacking both can hold two slightly
  // different moments.
  return at ? kit::LocalDateTime::fromMicrosSinceEpoch(at->micros) : kit::LocalDateTime::now();
}

}  // namespace

QString LeaveStatusX::name(LeaveStatus status) {
  return QString::fromLatin1(kLeaveStatusNames.at(static_cast<size_t>(status)));
}

LeaveStatus LeaveStatusX::fromName(const QString& name) {
  for (size_t i = 0; i < kLeaveStatusNames.size(); ++i) {
    if (name == QLatin1String(kLeaveStatusNames[i])) return static_cast<LeaveStatus>(i);
  }
  return LeaveStatus::pending;
}

StaffLeave StaffLeave::fromFirestore(const cloud::Map& data) {
  const DocumentReader read(data);
  StaffLeave leave;
  leave.staffName = read.text(QStringLiteral("staffName"), QString());
  leave.fromDate = leaveMoment(read, QStringLiteral("fromDate"));
  leave.toDate = leaveMoment(read, QStringLiteral("toDate"));
  leave.reason = read.text(QStringLiteral("reason"), QString());
  static_cast<void>(read.text(QStringLiteral("staffId")));  // only checked: the record keeps no staff id
  leave.status = LeaveStatusX::fromName(read.text(QStringLiteral("status"), QString()));
  return leave;
}
