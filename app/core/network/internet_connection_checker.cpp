/*
 * Probes several addresses at once and turns the first success, or the last failure, into one
 * status. The stream's hooks start a loop of check, report and wait when listening begins and stop
 * it when listening ends. Timers, signal handlers and the loop's checks hold the shared State
 * weakly, so the checker can go while they are pending. checkNow() runs the same probes outside
 * the loop and leaves the stream and last status alone.
 */
#include "core/network/internet_connection_checker.h"

#include "core/config/deployment_settings.h"
#include "core/platform/app_plugins.h"
#include "engine/plugins/connectivity_status.h"
#include "kit/async.h"
#include "kit/clock.h"
#include "kit/http.h"
#include "kit/task_scope.h"

#include <QPointer>

struct InternetConnectionChecker::State {
  Options options;
  // Turns null if the plugin is destroyed; a later start then does without system events.
  QPointer<engine::ConnectivityStatus> platform;
  kit::BroadcastStream<InternetStatus> stream;
  QMetaObject::Connection platformConnection;
  kit::TimerHandle nextCheck;
  std::optional<InternetStatus> last;
  // Bumped by every check started and by the last listener leaving, so that an older
  // check that lands late never emits or schedules.
  quint64 generation = 0;
  bool listening = false;
  // The stream's checks; each holds the state weakly and finds it gone when the checker is.
  kit::TaskScope tasks;
};

namespace {

using State = InternetConnectionChecker::State;

// Shared by the probes of one check, so a slow one still finds it after the winner has ended the
// wait. Only failures lower `pending`: with three addresses, three failures bring it to 0 and
// answer false, while a single success keeps it above 0.
struct Race {
  kit::Future<bool> reached;
  int pending = 0;
};

QCoro::Task<> probeOne(QUrl url, std::chrono::milliseconds timeout, std::shared_ptr<Race> race) {
  kit::http::Request request;
  request.method = "HEAD";
  request.url = std::move(url);
  request.connectTimeout = timeout;
  request.receiveTimeout = timeout;
  const kit::http::Response response = co_await kit::http::send(std::move(request));
  // Only 200 counts; a 204 is a failure just like a time-out.
  if (response.answered() && response.status == 200) {
    race->reached.complete(true);
  } else if (--race->pending == 0) {
    race->reached.complete(false);
  }
}

QCoro::Task<InternetStatus> checkAddresses(QList<QUrl> addresses, std::chrono::milliseconds timeout) {
  // Without probes nothing would complete the future, and the wait below would never end.
  if (addresses.isEmpty()) co_return InternetStatus::disconnected;
  auto race = std::make_shared<Race>();
  // The full count is set before the first probe starts, so an early failure cannot reach 0 while
  // others are still to come.
  race->pending = static_cast<int>(addresses.size());
  for (const QUrl& url : addresses) {
    kit::detached(probeOne(url, timeout, race), QStringLiteral("InternetConnectionChecker"));
  }
  const bool reached = co_await race->reached;
  co_return reached ? InternetStatus::connected : InternetStatus::disconnected;
}

void runCheck(const std::shared_ptr<State>& s);

QCoro::Task<> checkAndReport(std::weak_ptr<State> weak, QList<QUrl> addresses,
                             std::chrono::milliseconds timeout, quint64 generation) {
  const InternetStatus status = co_await checkAddresses(std::move(addresses), timeout);
  auto s = weak.lock();
  // If check 4 is running when a system change starts check 5, the result of 4 is dropped here and
  // only 5 reports and schedules.
  if (!s || !s->listening || s->generation != generation) co_return;
  // Scheduled before the comparison below, so the loop goes on when the status has not changed.
  s->nextCheck = kit::Clock::instance().singleShot(s->options.interval, [weak] {
    if (auto state = weak.lock()) runCheck(state);
  });
  if (s->last == status) co_return;
  s->last = status;
  // Last, because a listener may leave (and stop everything) while it is told.
  s->stream.add(status);
}

void runCheck(const std::shared_ptr<State>& s) {
  if (!s->listening) return;
  const quint64 generation = ++s->generation;
  // A system change can arrive during the wait; the old timer must go or it would start an extra
  // check.
  s->nextCheck.cancel();
  s->tasks.spawn(checkAndReport(s, s->options.addresses, s->options.timeout, generation),
                 QStringLiteral("InternetConnectionChecker"));
}

void startListening(const std::shared_ptr<State>& s) {
  s->listening = true;
  if (s->platform) {
    std::weak_ptr<State> weak = s;
    // The plugin is also the context object, so the connection ends with it.
    s->platformConnection =
        QObject::connect(s->platform.data(), &engine::ConnectivityStatus::connectivityChanged,
                         s->platform.data(), [weak](const QList<engine::ConnectionKind>&) {
                           if (auto state = weak.lock()) runCheck(state);
                         });
  }
  runCheck(s);
}

void stopListening(State& s) {
  s.listening = false;
  // A new listener may set `listening` again before an old check lands; the outdated generation
  // still rules that check out.
  ++s.generation;
  s.nextCheck.cancel();
  QObject::disconnect(s.platformConnection);
  // Makes the first result for the next listener count as a change, even if it equals the old one.
  s.last.reset();
}

}  // namespace

InternetConnectionChecker::InternetConnectionChecker(Options options, engine::ConnectivityStatus* platform)
    : m_state(std::make_shared<State>()) {
  m_state->options = std::move(options);
  m_state->platform = platform;
  // The state owns the stream and the stream holds the hooks, so a strong capture would form a
  // cycle and keep the state alive forever.
  std::weak_ptr<State> weak = m_state;
  m_state->stream.setHooks(
      [weak] {
        if (auto s = weak.lock()) startListening(s);
      },
      [weak] {
        if (auto s = weak.lock()) stopListening(*s);
      });
}

InternetConnectionChecker::~InternetConnectionChecker() {
  stopListening(*m_state);
}

QCoro::Task<InternetStatus> InternetConnectionChecker::checkNow() const {
  return checkAddresses(m_state->options.addresses, m_state->options.timeout);
}

kit::BroadcastStream<InternetStatus>& InternetConnectionChecker::onStatusChange() {
  return m_state->stream;
}

std::optional<InternetStatus> InternetConnectionChecker::lastStatus() const {
  return m_state->last;
}

const InternetConnectionChecker::Options& InternetConnectionChecker::options() const {
  return m_state->options;
}

const kit::TaskScope& InternetConnectionChecker::backgroundTasks() const {
  return m_state->tasks;
}

const kit::Provider<InternetConnectionChecker> internetConnectionCheckerProvider{
    "internetConnectionCheckerProvider", [](kit::Ref& ref) {
      const DeploymentSettings& settings = ref.read(deploymentSettingsProvider);
      InternetConnectionChecker::Options options;
      for (const QString& address : settings.reachabilityProbeUrls) {
        const QUrl url(address.trimmed());
        // Blank and relative entries are dropped; if none remain, every check reports
        // disconnected.
        if (url.isValid() && !url.isRelative()) options.addresses << url;
      }
      auto* platform = ref.read(appPluginsProvider).find<engine::ConnectivityStatus>();
      return std::make_shared<InternetConnectionChecker>(std::move(options), platform);
    }};
