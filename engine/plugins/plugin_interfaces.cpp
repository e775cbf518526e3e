// One out-of-line destructor per interface gives each its type information in
// the engine alone, so lookups by interface work across the host and the app.
#include "engine/plugins/audio_recording.h"
#include "engine/plugins/camera.h"
#include "engine/plugins/cloud_services.h"
#include "engine/plugins/connectivity_status.h"
#include "engine/plugins/file_selector.h"
#include "engine/plugins/html_webview.h"
#include "engine/plugins/local_auth.h"
#include "engine/plugins/media_engine.h"
#include "engine/plugins/permission_handler.h"
#include "engine/plugins/printing.h"
#include "engine/plugins/secure_storage.h"
#include "engine/plugins/sharing.h"
#include "engine/plugins/speech_to_text.h"
#include "engine/plugins/study_pdf_viewer.h"
#include "engine/plugins/text_to_speech.h"
#include "engine/plugins/url_launcher.h"
#include "engine/plugins/volume_control.h"

namespace engine {

// Keep these definitions out of the headers. With inline destructors, separately built modules
// could each carry their own copy of an interface's type information, and the dynamic_cast in
// PluginRegistry::find() or the type_index comparison for deferred kinds could then miss a match.
Camera::~Camera() = default;
CameraController::~CameraController() = default;
CloudAppCore::~CloudAppCore() = default;
CloudDocumentDatabase::~CloudDocumentDatabase() = default;
CloudAuthentication::~CloudAuthentication() = default;
CloudFileStorage::~CloudFileStorage() = default;
ConnectivityStatus::~ConnectivityStatus() = default;
FileSelector::~FileSelector() = default;
HtmlWebview::~HtmlWebview() = default;
WebView::~WebView() = default;
LocalAuth::~LocalAuth() = default;
MediaPlayer::~MediaPlayer() = default;
MediaEngine::~MediaEngine() = default;
MediaVideo::~MediaVideo() = default;
PermissionHandler::~PermissionHandler() = default;
Printing::~Printing() = default;
SecureStorage::~SecureStorage() = default;
AudioRecording::~AudioRecording() = default;
Sharing::~Sharing() = default;
PdfPageView::~PdfPageView() = default;
StudyPdfViewer::~StudyPdfViewer() = default;
PdfTextDocument::~PdfTextDocument() = default;
PdfTextReader::~PdfTextReader() = default;
TextToSpeechEngine::~TextToSpeechEngine() = default;
SpeechToText::~SpeechToText() = default;
TextToSpeech::~TextToSpeech() = default;
UrlLauncher::~UrlLauncher() = default;
VolumeControl::~VolumeControl() = default;

void WebView::addHostHandler(const QString& name, HostHandler handler) {
  // Inserting under an existing name overwrites the old handler. The hook runs after every
  // insertion, replacements included, so an override finds the new handler already stored.
  m_hostHandlers.insert(name, std::move(handler));
  hostHandlersChanged();
}

void WebView::restrictToOrigin(const QUrl& origin) {
  // Only stores the origin: the page shown now is not checked again, and later checks use the new
  // value. An empty URL lifts the navigation limit but also stops host calls.
  m_origin = origin;
}

bool WebView::sameOrigin(const QUrl& a, const QUrl& b) {
  const auto defaultPort = [](const QUrl& u) {
    // The fallback of 80 for other schemes cannot make http match https, since the schemes are
    // compared before the ports.
    return u.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 ? 443 : 80;
  };
  // Path, query and user name play no part. An https address without a port matches the same host
  // with port 443 (443 == 443), but not with port 8443. Testing one host for emptiness is enough,
  // as the two must be equal.
  return a.isValid() && b.isValid() && !a.host().isEmpty() &&
         a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0 &&
         a.host().compare(b.host(), Qt::CaseInsensitive) == 0 &&
         a.port(defaultPort(a)) == b.port(defaultPort(b));
}

bool WebView::mayShowInMainFrame(const QUrl& url) const {
  return m_origin.isEmpty() || sameOrigin(url, m_origin);
}

void WebView::deliverHostCall(const QString& name, const QVariantList& arguments) {
  // An unset origin blocks calls here, although mayShowInMainFrame() then allows every page. url()
  // is read at delivery, so the page shown at that moment decides.
  if (m_origin.isEmpty() || !sameOrigin(url(), m_origin)) return;
  const auto it = m_hostHandlers.constFind(name);
  if (it == m_hostHandlers.constEnd() || !*it) return;
  // Calling through the copy keeps the callable and its captures alive if addHostHandler()
  // overwrites or moves the stored one during the call.
  const HostHandler handler = *it;  // a handler may replace itself
  handler(arguments);
}

}  // namespace engine

// The meta-object code of its QObject headers is compiled with this file: on its own it would parse the Qt
// headers again.
#include "moc_connectivity_status.cpp"
#include "moc_html_webview.cpp"
#include "moc_media_engine.cpp"
#include "moc_study_pdf_viewer.cpp"
#include "moc_text_to_speech.cpp"
#include "moc_volume_control.cpp"
