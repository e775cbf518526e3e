/*
 * Turns the service's stream of one school's feeds into an async notifier.
 */
#include "features/schools/presentation/watched_school.h"

#include "core/school_context/data/school_firestore_service.h"
#include "kit/stream_notifier.h"

std::shared_ptr<WatchedSchool> watchSchoolFor(kit::Ref& ref, const QString& schoolId) {
  using Value = kit::AsyncValue<std::optional<School>>;
  return kit::asyncNotifierOfStream<std::optional<School>, SchoolFeed>(
      ref, [&ref, schoolId] { return ref.read(schoolFirestoreServiceProvider).watchSchool(schoolId); },
      [](const SchoolFeed& feed) {
        // A feed that carries an error becomes the error state even if it also holds a school.
        return feed.error ? Value::error(*feed.error) : Value::data(feed.school);
      });
}
