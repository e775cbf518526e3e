#include "core/network/network_info.h"

#include "cloud/cloud_app.h"
#include "core/cloud/cloud_app_provider.h"

namespace {

// The embedded cloud: reachable as long as the program runs.
class LocalCloudReachability final : public NetworkInfo {
 public:
  explicit LocalCloudReachability(NetworkInfo& internet) : m_internet(internet) {}
  QCoro::Task<bool> isConnected() override { co_return true; }
  kit::BroadcastStream<InternetStatus>& onStatusChange() override { return m_internet.onStatusChange(); }
  std::optional<InternetStatus> lastStatus() const override { return m_internet.lastStatus(); }

 private:
  NetworkInfo& m_internet;
};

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

const kit::Provider<NetworkInfo> cloudReachabilityProvider{
    "cloudReachabilityProvider", [](kit::Ref& ref) -> std::shared_ptr<NetworkInfo> {
      NetworkInfo& internet = ref.watch(networkInfoProvider);
      if (ref.read(cloudAppProvider).options().backend == cloud::CloudOptions::Backend::Embedded)
        return std::make_shared<LocalCloudReachability>(internet);
      // Not owned: the container keeps the watched internet check alive.
      return std::shared_ptr<NetworkInfo>(std::shared_ptr<NetworkInfo>(), &internet);
    }};

const kit::Provider<kit::AsyncNotifier<bool>> connectivityStreamProvider{
    "connectivityStreamProvider", [](kit::Ref& ref) {
      auto notifier = std::make_shared<kit::AsyncNotifier<bool>>();
      std::weak_ptr<kit::AsyncNotifier<bool>> weak = notifier;
      NetworkInfo& info = ref.watch(networkInfoProvider);
      auto subscription = std::make_shared<kit::Subscription>(
          info.onStatusChange().listen([weak](const InternetStatus& status) {
            if (auto n = weak.lock())
              n->setState(kit::AsyncValue<bool>::data(status == InternetStatus::connected));
          }));
      // Another listener may have heard the first check already: the stream repeats nothing, and
      // without this the app bar would say "online" on a machine without internet until it changed.
      if (const std::optional<InternetStatus> last = info.lastStatus(); last && notifier->state().isLoading())
        notifier->setState(kit::AsyncValue<bool>::data(*last == InternetStatus::connected));
      ref.onDispose([subscription] { subscription->cancel(); });
      return notifier;
    }};
