// One out-of-line destructor per interface gives each its type information in
// the engine alone, so lookups by interface work across the host and the app.
#include "engine/plugins/cloud_services.h"
#include "engine/plugins/connectivity_status.h"
#include "engine/plugins/file_selector.h"
#include "engine/plugins/html_webview.h"
#include "engine/plugins/local_auth.h"
#include "engine/plugins/permission_handler.h"
#include "engine/plugins/printing.h"
#include "engine/plugins/secure_storage.h"
#include "engine/plugins/sharing.h"
#include "engine/plugins/url_launcher.h"
#include "engine/plugins/volume_control.h"

namespace engine {

CloudAppCore::~CloudAppCore() = default;
CloudDocumentDatabase::~CloudDocumentDatabase() = default;
CloudAuthentication::~CloudAuthentication() = default;
CloudFileStorage::~CloudFileStorage() = default;
ConnectivityStatus::~ConnectivityStatus() = default;
FileSelector::~FileSelector() = default;
HtmlWebview::~HtmlWebview() = default;
WebView::~WebView() = default;
LocalAuth::~LocalAuth() = default;
PermissionHandler::~PermissionHandler() = default;
Printing::~Printing() = default;
SecureStorage::~SecureStorage() = default;
Sharing::~Sharing() = default;
UrlLauncher::~UrlLauncher() = default;
VolumeControl::~VolumeControl() = default;

}  // namespace engine
