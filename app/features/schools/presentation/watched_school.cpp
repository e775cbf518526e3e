#include "features/schools/presentation/watched_school.h"

#include "core/school_context/data/school_firestore_service.h"
#include "kit/async.h"
#include "kit/stream.h"

#include <memory>

std::shared_ptr<WatchedSchool> watchSchoolFor(kit::Ref& ref, const QString& schoolId) {
  using Value = kit::AsyncValue<std::optional<School>>;
  auto notifier = std::make_shared<WatchedSchool>();
  std::weak_ptr<WatchedSchool> weak = notifier;
  try {
    kit::BroadcastStream<SchoolFeed> source = ref.read(schoolFirestoreServiceProvider).watchSchool(schoolId);
    auto subscription = std::make_shared<kit::Subscription>(source.listen([weak](const SchoolFeed& feed) {
      auto n = weak.lock();
      if (!n) return;
      n->setState(feed.error ? Value::error(*feed.error) : Value::data(feed.school));
    }));
    ref.onDispose([subscription, source]() mutable { subscription->cancel(); });
  } catch (...) {
    notifier->setState(
        Value::error(kit::describeException(std::current_exception()), std::current_exception()));
  }
  return notifier;
}
