/*
 * Builds the attendance notifier for the selected class and effective school, and rebuilds it when
 * one of the watched values changes. When a notifier is disposed, its marks go into a holder kept
 * by a separate provider, and the next notifier receives them. Whether they still fit is decided
 * by the notifier itself, which compares school, class and day.
 */
#include "core/attendance/attendance_provider.h"

#include "core/attendance/attendance_keys.h"
#include "core/attendance/class_roster.h"
#include "core/school_context/selected_school/selected_school_provider.h"

#include <memory>
#include <optional>

namespace {

// The marks of the last notifier, handed to the next one (a value of its own, so a rebuild finds them).
struct AttendanceCarryHolder {
  // Shared, so the dispose callback can keep the slot itself and write to it without going through
  // the provider again.
  std::shared_ptr<std::optional<AttendanceNotifier::Carry>> last =
      std::make_shared<std::optional<AttendanceNotifier::Carry>>();
};

const kit::Provider<AttendanceCarryHolder> attendanceCarryProvider{
    QStringLiteral("attendanceCarryProvider"),
    [](kit::Ref&) { return std::make_shared<AttendanceCarryHolder>(); }};

}  // namespace

const kit::Provider<AttendanceNotifier> attendanceProvider{
    QStringLiteral("attendanceProvider"), [](kit::Ref& ref) {
      const QString className = ref.watch(selectedAttendanceClassProvider).state();
      const QString school = AttendanceKeys::schoolOrDefault(ref.watch(effectiveSchoolIdProvider));
      const ClassRoster roster = ref.watch(studentListProvider);
      // Read, not watched: the slot is storage, and its contents are no reason to rebuild.
      const std::shared_ptr<std::optional<AttendanceNotifier::Carry>> last =
          ref.read(attendanceCarryProvider).last;
      auto notifier =
          std::make_shared<AttendanceNotifier>(className, roster, school, &ref.container(), *last);
      // Held weakly so that the callback does not keep the notifier alive. If it is already gone,
      // the slot keeps its earlier value.
      std::weak_ptr<AttendanceNotifier> made = notifier;
      ref.onDispose([made, last] {
        if (auto shown = made.lock()) *last = shown->carry();
      });
      return notifier;
    }};
