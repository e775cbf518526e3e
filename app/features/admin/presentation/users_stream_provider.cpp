/*
 * Connects the account streams of the user management service to a notifier that others can watch.
 * The signed-in user decides which stream is opened, each list passes through the reach rules
 * before it is published, and disposal cancels the subscription. An exception while opening the
 * stream becomes the notifier's error state.
 */
#include "features/admin/presentation/users_stream_provider.h"

#include "core/admin/services/user_management_service.h"
#include "core/auth/session/auth_session_notifier.h"
#include "features/admin/domain/user_management_rules.h"
#include "kit/async.h"
#include "kit/stream.h"

#include <exception>
#include <memory>

const kit::Provider<kit::AsyncNotifier<QList<ManagedUser>>> usersStreamProvider{
    "usersStreamProvider", [](kit::Ref& ref) {
      using Users = QList<ManagedUser>;
      auto notifier = std::make_shared<kit::AsyncNotifier<Users>>();
      const AppUser actor = ref.watch(currentUserProvider);
      UserManagementService& service = ref.read(userManagementServiceProvider);
      const bool everyone = actor.role == UserRole::superAdmin || actor.role == UserRole::ngoAdmin;
      const std::optional<QString> school = actor.storedSchoolId();
      // This must come before the stream is chosen: the school branch below dereferences the
      // optional without another check.
      if (!everyone && !school) {
        notifier->setState(kit::AsyncValue<Users>::data({}));
        return notifier;
      }
      // The listener holds the notifier weakly, so the subscription does not keep it alive and a
      // list that arrives after it is gone is dropped.
      std::weak_ptr<kit::AsyncNotifier<Users>> weak = notifier;
      try {
        kit::BroadcastStream<Users> source =
            everyone ? service.watchAllUsers(actor) : service.watchUsersForSchool(*school);
        auto subscription =
            std::make_shared<kit::Subscription>(source.listen([weak, actor](const Users& users) {
              if (auto n = weak.lock())
                n->setState(kit::AsyncValue<Users>::data(UserManagementRules::listed(actor, users)));
            }));
        // The stream lives while it is listened to: the provider keeps it until disposed.
        ref.onDispose([subscription, source]() mutable { subscription->cancel(); });
      } catch (...) {
        notifier->setState(kit::AsyncValue<Users>::error(kit::describeException(std::current_exception()),
                                                         std::current_exception()));
      }
      return notifier;
    }};
