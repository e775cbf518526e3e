#include "host/plugin_registrant.h"

#include "engine/engine.h"
#include "plugins/cloud_firestore/cloud_firestore_plugin.h"
#include "plugins/connectivity/connectivity_plugin.h"
#include "plugins/file_selector/file_selector_plugin.h"
#include "plugins/fire_auth/fire_auth_plugin.h"
#include "plugins/fire_core/fire_core_plugin.h"
#include "plugins/fire_storage/fire_storage_plugin.h"
#include "plugins/html_webview/html_webview_plugin.h"
#include "plugins/keystore/keystore_plugin.h"
#include "plugins/local_auth/local_auth_plugin.h"
#include "plugins/permission_handler/permission_handler_plugin.h"
#include "plugins/printing/printing_plugin.h"
#include "plugins/share/share_plugin.h"
#include "plugins/url_launcher/url_launcher_plugin.h"
#include "plugins/volume_control/volume_control_plugin.h"

namespace host {

const std::vector<PluginSlot>& PluginSlots() {
  static const std::vector<PluginSlot> table = {
      {"cloud document database", "cloud_firestore", &RegisterCloudFirestorePlugin},
      {"connectivity status", "connectivity", &RegisterConnectivityPlugin},
      {"file selection", "file_selector", &RegisterFileSelectorPlugin},
      {"cloud authentication", "fire_auth", &RegisterFireAuthPlugin},
      {"cloud app core", "fire_core", &RegisterFireCorePlugin},
      {"cloud file storage", "fire_storage", &RegisterFireStoragePlugin},
      {"embedded web view", "html_webview", &RegisterHtmlWebviewPlugin},
      {"secure storage", "keystore", &RegisterKeystorePlugin},
      {"text-to-speech", "language_tts", nullptr},
      {"local authentication", "local_auth", &RegisterLocalAuthPlugin},
      {"media player libraries", "media_engine", nullptr},
      {"video output for the media player", "media_video", nullptr},
      {"permission handling", "permission_handler", &RegisterPermissionHandlerPlugin},
      {"printing", "printing", &RegisterPrintingPlugin},
      {"audio recording", "recording", nullptr},
      {"sharing", "share", &RegisterSharePlugin},
      {"speech recognition", "speech_to_text", nullptr},
      {"PDF viewer", "study_pdf_viewer", nullptr},
      {"URL launching", "url_launcher", &RegisterUrlLauncherPlugin},
      {"volume control", "volume_control", &RegisterVolumeControlPlugin},
  };
  return table;
}

void RegisterAllPlugins(engine::Engine& engine) {
  RegisterAllPlugins(engine.pluginRegistry());
}

void RegisterAllPlugins(engine::PluginRegistry& registry) {
  for (const PluginSlot& slot : PluginSlots()) {
    if (slot.registration) slot.registration(registry.registrarForPlugin(slot.name));
  }
}

}  // namespace host
