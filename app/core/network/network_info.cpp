#include "core/network/network_info.h"

namespace {
QCoro::Task<bool> connectedFrom(QCoro::Task<InternetStatus> check) {
  const InternetStatus status = co_await std::move(check);
  co_return status == InternetStatus::connected;
}
}  // namespace

QCoro::Task<bool> NetworkInfoImpl::isConnected() {
  // The check copies what it needs, so it outlives this object if it must.
  return connectedFrom(m_checker.checkNow());
}

const kit::Provider<NetworkInfo> networkInfoProvider{
    "networkInfoProvider", [](kit::Ref& ref) -> std::shared_ptr<NetworkInfo> {
      return std::make_shared<NetworkInfoImpl>(ref.watch(internetConnectionCheckerProvider));
    }};

const kit::Provider<kit::AsyncNotifier<bool>> connectivityStreamProvider{
    "connectivityStreamProvider", [](kit::Ref& ref) {
      auto notifier = std::make_shared<kit::AsyncNotifier<bool>>();
      std::weak_ptr<kit::AsyncNotifier<bool>> weak = notifier;
      auto subscription = std::make_shared<kit::Subscription>(
          ref.watch(networkInfoProvider).onStatusChange().listen([weak](const InternetStatus& status) {
            if (auto n = weak.lock())
              n->setState(kit::AsyncValue<bool>::data(status == InternetStatus::connected));
          }));
      ref.onDispose([subscription] { subscription->cancel(); });
      return notifier;
    }};
