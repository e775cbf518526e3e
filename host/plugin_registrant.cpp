/*
 * Holds the table of plugin kinds and turns its rows into registrations with an engine's registry.
 * A row's load value picks the path: its function runs at once, is wrapped for the registry to run
 * later, or is replaced by a module path with the interfaces that module answers for. Module rows
 * that need process-wide set-up carry a prepare function along. The walk follows table order and
 * ends at the first missing module.
 */
#include "host/plugin_registrant.h"

#include "host/shared_graphics_context.h"

#include "engine/engine.h"
#include "engine/plugins/audio_recording.h"
#include "engine/plugins/camera.h"
#include "engine/plugins/connectivity_status.h"
#include "engine/plugins/html_webview.h"
#include "engine/plugins/media_engine.h"
#include "engine/plugins/printing.h"
#include "engine/plugins/speech_to_text.h"
#include "engine/qt_multimedia_backend.h"
#include "engine/plugins/study_pdf_viewer.h"
#include "engine/plugins/text_to_speech.h"
#include "engine/plugins/volume_control.h"
#include "plugins/cloud_firestore/cloud_firestore_plugin.h"
#include "plugins/connectivity/connectivity_plugin.h"
#include "plugins/file_selector/file_selector_plugin.h"
#include "plugins/fire_auth/fire_auth_plugin.h"
#include "plugins/fire_core/fire_core_plugin.h"
#include "plugins/fire_storage/fire_storage_plugin.h"
#include "plugins/keystore/keystore_plugin.h"
#include "plugins/local_auth/local_auth_plugin.h"
#include "plugins/permission_handler/permission_handler_plugin.h"
#include "plugins/share/share_plugin.h"
#include "plugins/url_launcher/url_launcher_plugin.h"

namespace host {

namespace {

// The browser engine needs the process-wide graphics context before its library opens.
void prepareBrowserEngine() {
  EnsureSharedGraphicsContext();
}

// Every module that uses Qt Multimedia picks its backend before opening (the first use decides).
void prepareQtMultimedia() {
  // Several rows carry this function, so it may run more than once. A later call finds
  // QT_MEDIA_BACKEND already set and changes nothing, and a value set from outside is kept.
  engine::useFfmpegMediaBackend();
}

}  // namespace

const std::vector<PluginSlot>& PluginSlots() {
  using enum PluginLoad;
  // Built on the first call and shared afterwards, so returned references stay valid. Rows with
  // three plain values fill kind, name and registration and keep the atStart default; named fields
  // must follow the declaration order in PluginSlot. Row order is registration order:
  // cloud_firestore and fire_auth run before fire_core, so their functions cannot count on it
  // being registered.
  static const std::vector<PluginSlot> table = {
      {.kind = "camera",
       .name = "camera",
       .load = module,
       .provides = {typeid(engine::Camera)},
       .prepare = &prepareQtMultimedia},
      {"cloud document database", "cloud_firestore", &RegisterCloudFirestorePlugin},
      {.kind = "connectivity status",
       .name = "connectivity",
       .registration = &RegisterConnectivityPlugin,
       .load = onFirstUse,
       .provides = {typeid(engine::ConnectivityStatus)}},
      {"file selection", "file_selector", &RegisterFileSelectorPlugin},
      {"cloud authentication", "fire_auth", &RegisterFireAuthPlugin},
      {"cloud app core", "fire_core", &RegisterFireCorePlugin},
      {"cloud file storage", "fire_storage", &RegisterFireStoragePlugin},
      {.kind = "embedded web view",
       .name = "html_webview",
       .load = module,
       .provides = {typeid(engine::HtmlWebview)},
       .prepare = &prepareBrowserEngine},
      {"secure storage", "keystore", &RegisterKeystorePlugin},
      {.kind = "text-to-speech",
       .name = "language_tts",
       .load = module,
       .provides = {typeid(engine::TextToSpeech)}},
      {"local authentication", "local_auth", &RegisterLocalAuthPlugin},
      {.kind = "media player libraries",
       .name = "media_engine",
       .load = module,
       .provides = {typeid(engine::MediaEngine)},
       .module = "media_video"},
      {.kind = "video output for the media player",
       .name = "media_video",
       .load = module,
       .provides = {typeid(engine::MediaVideo)}},
      {"permission handling", "permission_handler", &RegisterPermissionHandlerPlugin},
      {.kind = "printing", .name = "printing", .load = module, .provides = {typeid(engine::Printing)}},
      {.kind = "audio recording",
       .name = "recording",
       .load = module,
       .provides = {typeid(engine::AudioRecording)},
       .prepare = &prepareQtMultimedia},
      {"sharing", "share", &RegisterSharePlugin},
      {.kind = "speech recognition",
       .name = "speech_to_text",
       .load = module,
       .provides = {typeid(engine::SpeechToText)},
       .prepare = &prepareQtMultimedia},
      {.kind = "PDF viewer",
       .name = "study_pdf_viewer",
       .load = module,
       .provides = {typeid(engine::StudyPdfViewer), typeid(engine::PdfTextReader)}},
      {"URL launching", "url_launcher", &RegisterUrlLauncherPlugin},
      {.kind = "volume control",
       .name = "volume_control",
       .load = module,
       .provides = {typeid(engine::VolumeControl)}},
  };
  return table;
}

// Passing the engine's own project makes module paths follow it instead of the default "data"
// project.
std::optional<QString> RegisterAllPlugins(engine::Engine& engine) {
  return RegisterAllPlugins(engine.pluginRegistry(), engine.project());
}

std::optional<QString> RegisterAllPlugins(engine::PluginRegistry& registry,
                                          const engine::EngineProject& project) {
  for (const PluginSlot& slot : PluginSlots()) {
    switch (slot.load) {
      case PluginLoad::atStart:
        // A null registration marks a kind that is not built, and its row is passed over.
        if (slot.registration) slot.registration(registry.registrarForPlugin(slot.name));
        break;
      case PluginLoad::onFirstUse:
        // The function pointer is captured by value, so the closure does not depend on the slot.
        // It is called unchecked, so a row loaded this way must have a registration. That function
        // returns nothing, hence the fixed true and the unused error text.
        registry.registerDeferred(slot.name, {.provides = slot.provides,
                                              .open = [registration = slot.registration](
                                                          engine::PluginRegistrar& registrar, QString&) {
                                                registration(registrar);
                                                return true;
                                              }});
        break;
      case PluginLoad::module:
        // An empty module field falls back to the row's name. The media_engine row names
        // media_video, so it and the media_video row register separately but resolve to the same
        // module path.
        if (auto missing = registry.registerModule(
                slot.name, {.path = project.pluginModulePath(
                                QString::fromStdString(slot.module.empty() ? slot.name : slot.module)),
                            .provides = slot.provides,
                            .prepare = slot.prepare})) {
          // Rows already registered stay so and later ones are never reached; EngineWindow
          // responds by discarding the whole engine.
          return missing;
        }
        break;
    }
  }
  return std::nullopt;
}

}  // namespace host
