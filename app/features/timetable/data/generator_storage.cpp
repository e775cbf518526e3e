/*
 * Supplies the generator with the teachers who are on leave and stores the weeks it produces. The
 * provider at the end listens to the school's leaves and keeps the approved ones; such a list can
 * be turned into the name and day keys that block a teacher. Saving works apart from that and puts
 * each generated week straight into the settings box under the timetable's own key.
 */
#include "features/timetable/data/generator_storage.h"

#include "core/admin/domain/state_error.h"
#include "core/auth/session/auth_session_notifier.h"
#include "core/auth/session/staff_session.h"
#include "core/l10n/app_locale.h"
#include "core/logging/app_logger.h"
#include "core/people/staff_firestore_service.h"
#include "core/school_context/selected_school/selected_school_provider.h"
#include "features/timetable/data/timetable_notifier.h"
#include "kit/box_store.h"
#include "kit/date_time.h"
#include "kit/json.h"
#include "kit/stream.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <utility>

QSet<QString> unavailableTeachersThisWeek(const QList<StaffLeave>& leaves) {
  const kit::LocalDateTime now = kit::LocalDateTime::now();
  // Weekdays count from Monday as 1: on a Wednesday 1 - 3 goes back two days, and on a Sunday 1 -
  // 7 goes back six.
  const QDate monday = now.toQDate().addDays(1 - now.weekday());
  QSet<QString> out;
  for (const StaffLeave& leave : leaves) {
    const QDate from = leave.fromDate.toQDate();
    const QDate to = leave.toDate.toQDate();
    // Indexes 0 to 5 are Monday to Saturday. A leave from last Friday to this Tuesday gives only 0
    // and 1, and overlapping leaves of one person collapse in the set.
    for (int i = 0; i <= 5; ++i) {
      const QDate day = monday.addDays(i);
      if (from <= day && to >= day) out.insert(leave.staffName + QLatin1Char('|') + QString::number(i));
    }
  }
  return out;
}

QCoro::Task<> saveGeneratedSchedules(AuthSessionState session, QString schoolId,
                                     GeneratedSchedules schedules) {
  if (!isStaffSession(session)) {
    throw StateError(::tr("Only staff can change the timetable.", "समय-सारणी केवल स्टाफ़ बदल सकता है।"));
  }
  kit::Box& settings = kit::BoxStore::instance().box(QStringLiteral("settings"));
  for (const auto& [className, week] : schedules.entries()) {
    const WeeklyTimetable stored{.className = className, .schedule = week};
    settings.put(TimetableNotifier::storageKey(schoolId, className),
                 QString::fromUtf8(kit::compactJson(stored.toJson())));
  }
  // Makes the function a coroutine, so the StateError and a failing put reach the caller through
  // the task.
  co_return;
}

const kit::Provider<kit::Notifier<QList<StaffLeave>>> approvedLeavesProvider{
    QStringLiteral("approvedLeavesProvider"), [](kit::Ref& ref) {
      const QString schoolId = ref.watch(effectiveSchoolIdProvider).value_or(QStringLiteral("school_001"));
      auto notifier = std::make_shared<kit::Notifier<QList<StaffLeave>>>();
      // The listener holds the notifier weakly, so an open subscription does not keep it alive.
      std::weak_ptr<kit::Notifier<QList<StaffLeave>>> weak = notifier;
      kit::BroadcastStream<StaffLeavesFeed> source =
          ref.read(staffFirestoreServiceProvider).watchLeaves(schoolId);
      auto subscription =
          std::make_shared<kit::Subscription>(source.listen([weak](const StaffLeavesFeed& feed) {
            auto n = weak.lock();
            if (!n) return;
            if (feed.error) {
              // The last list stays in use; none known means nobody is blocked.
              AppLogger::warning(QStringLiteral("staff leaves not delivered: ") + *feed.error,
                                 QStringLiteral("approvedLeavesProvider"));
              return;
            }
            QList<StaffLeave> approved;
            for (const StaffLeave& leave : feed.leaves) {
              if (leave.status == LeaveStatus::approved) approved << leave;
            }
            // Replaces the whole list, so a leave that is withdrawn or no longer approved drops
            // out with the next delivery.
            n->setState(std::move(approved));
          }));
      // The captures keep the subscription and its source alive until the provider is disposed.
      ref.onDispose([subscription, source]() mutable { subscription->cancel(); });
      return notifier;
    }};
