// The default sink's volume through the PulseAudio client library, which
// PipeWire's pulse server speaks as well.
#include "plugins/volume_control/volume_control_plugin.h"

#include <QDir>
#include <QFileInfo>

#if LUMORA_HAVE_PULSE
#include <pulse/pulseaudio.h>
#endif

#include <algorithm>

namespace plugins {

#if LUMORA_HAVE_PULSE

namespace {

// The server resolves this name at each request, so reads and writes follow the user when another
// output becomes the default.
constexpr const char* kDefaultSink = "@DEFAULT_SINK@";

// Connecting to a socket nobody listens on can wait; only try when a server is announced.
bool soundServerAnnounced() {
  if (!qEnvironmentVariableIsEmpty("PULSE_SERVER")) return true;
  const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
  return !runtime.isEmpty() && QFileInfo::exists(QDir(runtime).filePath(QStringLiteral("pulse/native")));
}

class PulseVolume final : public SystemVolume {
 public:
  // When _connect fails halfway, the half-built object is destroyed here, and its destructor frees
  // whatever loop and context were already made.
  static std::unique_ptr<PulseVolume> connect() {
    auto volume = std::unique_ptr<PulseVolume>(new PulseVolume());
    return volume->_connect() ? std::move(volume) : nullptr;
  }

  ~PulseVolume() override {
    if (m_context) {
      // The loop's own thread may be using the context, so it is let go under the lock. The lock
      // must be released before the stop below, which waits for that thread to end.
      pa_threaded_mainloop_lock(m_loop);
      pa_context_disconnect(m_context);
      pa_context_unref(m_context);
      pa_threaded_mainloop_unlock(m_loop);
    }
    if (m_loop) {
      pa_threaded_mainloop_stop(m_loop);
      pa_threaded_mainloop_free(m_loop);
    }
  }

  std::optional<double> get() override {
    pa_threaded_mainloop_lock(m_loop);
    auto current = _sinkVolume();
    pa_threaded_mainloop_unlock(m_loop);
    if (!current) return std::nullopt;
    // The loudest channel stands for the whole sink. Servers allow amplification above
    // PA_VOLUME_NORM, so a sink at 150 % would give 1.5 and is reported as 1.0.
    return std::min(1.0, static_cast<double>(pa_cvolume_max(&*current)) / PA_VOLUME_NORM);
  }

  bool set(double level) override {
    pa_threaded_mainloop_lock(m_loop);
    auto current = _sinkVolume();
    bool ok = false;
    if (current) {
      pa_cvolume wanted = *current;
      // Gives all channels the same level; 0.5 becomes half of PA_VOLUME_NORM. The level must
      // already lie in 0 to 1, which VolumeControlPlugin::setVolume ensures by clamping.
      pa_cvolume_set(&wanted, current->channels, static_cast<pa_volume_t>(level * PA_VOLUME_NORM));
      Reply reply{m_loop, false, std::nullopt};
      pa_operation* op =
          pa_context_set_sink_volume_by_name(m_context, kDefaultSink, &wanted, &onSuccess, &reply);
      _await(op);
      ok = reply.success;
    }
    pa_threaded_mainloop_unlock(m_loop);
    return ok;
  }

 private:
  // Lives on the stack of the waiting method, so that method must not return before _await has
  // seen the operation end.
  struct Reply {
    pa_threaded_mainloop* loop;
    bool success = false;
    std::optional<pa_cvolume> volume;
  };

  PulseVolume() = default;

  static void onState(pa_context*, void* loop) {
    // Also wakes an _await whose connection breaks, so it can see that its operation is no longer
    // running.
    pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(loop), 0);
  }
  static void onSinkInfo(pa_context*, const pa_sink_info* info, int, void* data) {
    auto* reply = static_cast<Reply*>(data);
    // The server ends its answer with one more call whose info is null; the check keeps that call
    // from being read as a sink.
    if (info) reply->volume = info->volume;
    pa_threaded_mainloop_signal(reply->loop, 0);
  }
  static void onSuccess(pa_context*, int success, void* data) {
    auto* reply = static_cast<Reply*>(data);
    reply->success = success != 0;
    pa_threaded_mainloop_signal(reply->loop, 0);
  }

  bool _connect() {
    m_loop = pa_threaded_mainloop_new();
    if (!m_loop) return false;
    m_context = pa_context_new(pa_threaded_mainloop_get_api(m_loop), "Lumora");
    if (!m_context) return false;
    pa_context_set_state_callback(m_context, &onState, m_loop);
    if (pa_context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) return false;
    // Held from before the thread starts, so no state change can slip in between the check and the
    // wait below. The wait gives up the lock while it sleeps.
    pa_threaded_mainloop_lock(m_loop);
    if (pa_threaded_mainloop_start(m_loop) < 0) {
      pa_threaded_mainloop_unlock(m_loop);
      return false;
    }
    pa_context_state_t state;
    while ((state = pa_context_get_state(m_context)) != PA_CONTEXT_READY && PA_CONTEXT_IS_GOOD(state)) {
      pa_threaded_mainloop_wait(m_loop);
    }
    // A server without a readable default sink counts as not connected, so the plugin falls back
    // to the application's own volume.
    const bool ready = state == PA_CONTEXT_READY && _sinkVolume().has_value();
    pa_threaded_mainloop_unlock(m_loop);
    return ready;
  }

  // Called with the loop locked.
  std::optional<pa_cvolume> _sinkVolume() {
    Reply reply{m_loop, false, std::nullopt};
    _await(pa_context_get_sink_info_by_name(m_context, kDefaultSink, &onSinkInfo, &reply));
    return reply.volume;
  }

  void _await(pa_operation* op) {
    // No operation means the request could not be sent; the reply keeps its defaults, which
    // callers read as failure.
    if (!op) return;
    while (pa_operation_get_state(op) == PA_OPERATION_RUNNING) pa_threaded_mainloop_wait(m_loop);
    pa_operation_unref(op);
  }

  pa_threaded_mainloop* m_loop = nullptr;
  pa_context* m_context = nullptr;
};

}  // namespace

std::unique_ptr<SystemVolume> ConnectSoundServerVolume() {
  if (!soundServerAnnounced()) return nullptr;
  return PulseVolume::connect();
}

#else

std::unique_ptr<SystemVolume> ConnectSoundServerVolume() {
  return nullptr;
}

#endif

}  // namespace plugins
