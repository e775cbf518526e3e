/*
 * Turns a JSON file into a settings struct and answers a few questions about it. The provider
 * calls load(), which picks the path, reads the bytes and hands them to fromJson(). A missing,
 * unopenable or malformed file yields the struct's defaults, the last two with a warning in the
 * log. fromJson() lays the file's values over those defaults key by key and fills in the REST
 * endpoints last, once the backend is known.
 */
#include "core/config/deployment_settings.h"

#include "core/logging/app_logger.h"
#include "kit/paths.h"

#include <QDir>
#include <QFile>
#include "kit/json.h"

#include <QMetaType>

#include <nlohmann/json.hpp>

const kit::Provider<DeploymentSettings> deploymentSettingsProvider{
    "deploymentSettingsProvider",
    [](kit::Ref&) { return std::make_shared<DeploymentSettings>(DeploymentSettings::load()); }};

bool DeploymentSettings::isMasterSuperAdmin(const QString& email) const {
  const QString e = email.trimmed().toLower();
  if (e.isEmpty()) return false;
  for (const QString& m : masterSuperAdminEmails) {
    if (m.trimmed().toLower() == e) return true;
  }
  return false;
}

// The emptiness test is needed because the protected address is empty by default: without it a
// blank email would equal it and count as protected.
bool DeploymentSettings::isProtectedDemoAccount(const QString& email) const {
  const QString e = email.trimmed().toLower();
  return !e.isEmpty() && e == protectedDemoAccountEmail.trimmed().toLower();
}

// A probe address of spaces alone counts as unset. The project id is percent-encoded so that it
// stays one path segment: a slash in it becomes "%2F".
QUrl DeploymentSettings::latencyProbeAddress() const {
  if (!latencyProbeUrl.trimmed().isEmpty()) return QUrl(latencyProbeUrl.trimmed());
  return QUrl(QStringLiteral("https://firestore.googleapis.com/v1/projects/") +
              QString::fromLatin1(QUrl::toPercentEncoding(projectId)) +
              QStringLiteral("/databases/(default)/documents/app_config/latest"));
}

// A variable that is set but empty counts as unset and leads to the data folder.
QString DeploymentSettings::defaultFilePath() {
  const QString named = qEnvironmentVariable("LUMORA_DEPLOYMENT_FILE");
  if (!named.isEmpty()) return named;
  return QDir(kit::dataRoot()).filePath(QStringLiteral("deployment.json"));
}

// Writes to `error` only on failure and doesn't clear it otherwise, so a caller passes in an empty
// string. Values of the wrong type are skipped without an error.
DeploymentSettings DeploymentSettings::fromJson(const QByteArray& json, QString* error) {
  DeploymentSettings s;
  const std::optional<kit::OrderedJson> doc = kit::parseJson(json);
  if (!doc || !doc->is_object()) {
    if (error) *error = QStringLiteral("not a JSON object");
    return s;
  }
  const QVariantMap o = kit::fromOrderedJson(*doc).toMap();
  const auto isText = [](const QVariant& v) { return v.typeId() == QMetaType::QString; };
  // A missing key gives an invalid QVariant, which is no text, so the field keeps its default. An
  // empty text does replace it: "region": "" clears "us-central1".
  auto text = [&](const char* key, QString& into) {
    if (isText(o.value(QLatin1String(key)))) into = o.value(QLatin1String(key)).toString();
  };
  // The trimmed non-empty texts of a list; nullopt when the key holds no list.
  auto texts = [&](const char* key) -> std::optional<QStringList> {
    const QVariant v = o.value(QLatin1String(key));
    if (v.typeId() != QMetaType::QVariantList) return std::nullopt;
    QStringList out;
    for (const QVariant& item : v.toList()) {
      if (isText(item) && !item.toString().trimmed().isEmpty()) out << item.toString().trimmed();
    }
    return out;
  };
  const QVariant backend = o.value("backend");
  // "rest" is matched in any letter case; any other text, or no text, leaves the embedded backend.
  if (isText(backend) && backend.toString().compare(QLatin1String("rest"), Qt::CaseInsensitive) == 0)
    s.backend = Backend::Rest;
  text("apiKey", s.apiKey);
  text("appId", s.appId);
  text("messagingSenderId", s.messagingSenderId);
  text("projectId", s.projectId);
  text("storageBucket", s.storageBucket);
  text("authDomain", s.authDomain);
  text("measurementId", s.measurementId);
  text("googleOAuthClientId", s.googleOAuthClientId);
  text("identityRestEndpoint", s.identityRestEndpoint);
  text("documentRestEndpoint", s.documentRestEndpoint);
  text("functionsHost", s.functionsHost);
  text("region", s.region);
  text("apiServer", s.apiServer);
  text("publicWebsite", s.publicWebsite);
  text("generativeAiEndpoint", s.generativeAiEndpoint);
  text("videoSiteShortLinkHost", s.videoSiteShortLinkHost);
  text("videoSiteHost", s.videoSiteHost);
  text("videoSiteEmbedHost", s.videoSiteEmbedHost);
  text("videoSiteHome", s.videoSiteHome);
  text("iotHubHost", s.iotHubHost);
  text("iotApiHost", s.iotApiHost);
  text("mapSearchHost", s.mapSearchHost);
  text("latencyProbeUrl", s.latencyProbeUrl);
  text("whatsAppShareEndpoint", s.whatsAppShareEndpoint);
  text("appStoreLink", s.appStoreLink);
  text("messagingProviderSite", s.messagingProviderSite);
  text("messagingProviderSignUpUrl", s.messagingProviderSignUpUrl);
  text("messagingSandboxSender", s.messagingSandboxSender);
  text("whatsappGroupLinkHint", s.whatsappGroupLinkHint);
  text("ngoRegistrationNumber", s.ngoRegistrationNumber);
  // A list replaces the default probes even when it is empty or holds no usable text; they stay
  // only when the key has no list.
  if (const auto urls = texts("reachabilityProbeUrls")) s.reachabilityProbeUrls = *urls;
  if (const auto emails = texts("masterSuperAdminEmails")) {
    // Drops the built-in address, so a list in the file replaces it and doesn't add to it.
    s.masterSuperAdminEmails.clear();
    for (const QString& e : *emails) s.masterSuperAdminEmails << e.toLower();
  }
  text("protectedDemoAccountEmail", s.protectedDemoAccountEmail);
  s.protectedDemoAccountEmail = s.protectedDemoAccountEmail.trimmed().toLower();
  // Runs after the texts are read, so that an address from the file wins over the public one. The
  // embedded backend leaves both endpoints as read.
  if (s.backend == Backend::Rest) {
    // A real project's REST endpoints default to the service's public ones.
    if (s.identityRestEndpoint.isEmpty())
      s.identityRestEndpoint = QStringLiteral("https://identitytoolkit.googleapis.com");
    if (s.documentRestEndpoint.isEmpty())
      s.documentRestEndpoint = QStringLiteral("https://firestore.googleapis.com");
  }
  return s;
}

DeploymentSettings DeploymentSettings::load() {
  QFile f(defaultFilePath());
  // Having no file is a normal setup, so it isn't logged, unlike one that can't be opened.
  if (!f.exists()) return DeploymentSettings{};
  if (!f.open(QIODevice::ReadOnly)) {
    AppLogger::warning(QStringLiteral("Cannot read ") + f.fileName() + QStringLiteral(": ") + f.errorString(),
                       QStringLiteral("DeploymentSettings"));
    return DeploymentSettings{};
  }
  QString error;
  DeploymentSettings s = fromJson(f.readAll(), &error);
  if (!error.isEmpty()) {
    AppLogger::warning(f.fileName() + QStringLiteral(": ") + error, QStringLiteral("DeploymentSettings"));
  }
  return s;
}
