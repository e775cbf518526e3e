#pragma once

#include "kit/provider.h"

#include <QString>
#include <QList>
#include <QStringList>
#include <QUrl>

#include <utility>

// Settings of the deployment: which cloud backend, the cloud project's options and the
// service addresses. Read from $LUMORA_HOME/deployment.json (or the file named by
// LUMORA_DEPLOYMENT_FILE); nothing of it is compiled in except the embedded defaults.
struct DeploymentSettings {
  enum class Backend { Embedded, Rest };
  Backend backend = Backend::Embedded;

  // Cloud project options.
  QString apiKey;
  QString appId;
  QString messagingSenderId;
  QString projectId;
  QString storageBucket;
  QString authDomain;
  QString measurementId;
  QString googleOAuthClientId;

  // Service addresses. An empty REST endpoint means there is none (the embedded default):
  // the REST fallbacks then report "unreachable" at once.
  QString identityRestEndpoint;
  QString documentRestEndpoint;
  QString functionsHost;  // empty: the project's host for the region
  QString region = QStringLiteral("us-central1");
  QString apiServer;  // the program's own API server, base path "/v3"
  QString publicWebsite;
  // The generative model API (its REST methods "generateContent" and "streamGenerateContent" under
  // "/v1beta/models/").
  QString generativeAiEndpoint = QStringLiteral("https://generativelanguage.googleapis.com");

  // The video site of online lessons: its short-link host and main host (what saved links are read
  // by) and the host its embedded player is loaded from. The embed host may also be a whole origin
  // ("http://127.0.0.1:8080"); a bare host is reached over https.
  QString videoSiteShortLinkHost = QStringLiteral("youtu.be");
  QString videoSiteHost = QStringLiteral("youtube.com");
  QString videoSiteEmbedHost = QStringLiteral("www.youtube.com");
  // The site's home address, which its browser page starts at; its search address is this followed by
  // "/results?search_query=" and the query. An address that is not http or https stands for the default.
  QString videoSiteHome = QStringLiteral("https://www.youtube.com");

  // The campus IoT hub: its host for MQTT and WebSockets and its host for REST. Only the addresses shown
  // and stored for devices are made from them; nothing connects.
  QString iotHubHost = QStringLiteral("iot-hub.local");
  QString iotApiHost = QStringLiteral("iot-api.local");

  // The public web map: the host of its "/maps" search links, and the places (latitude, longitude in
  // degrees, four decimals) of the NGO's three default map points: a school, a plantation site and a
  // smart-classroom project, all in Rajasthan.
  QString mapSearchHost = QStringLiteral("www.google.com");
  QList<std::pair<double, double>> ngoDefaultPlaces{{26.9124, 75.7873}, {27.0238, 74.2179}, {26.4499, 74.6399}};

  // Where the network probes go. Reachability: HEAD requests, one answering 200 means online.
  // Latency: one round trip; empty means the project's document "app_config/latest" on the
  // document database's public endpoint.
  QStringList reachabilityProbeUrls{
      QStringLiteral("https://one.one.one.one/"), QStringLiteral("https://dns.google/"),
      QStringLiteral("https://icanhazip.com/"), QStringLiteral("https://www.cloudflare.com/cdn-cgi/trace")};
  QString latencyProbeUrl;
  QUrl latencyProbeAddress() const;

  // Sharing a school's login code: the messaging service's share address (the text goes in its
  // "text" query value) and the app's store page named in the Hindi text (none: the text names no link).
  QString whatsAppShareEndpoint = QStringLiteral("https://wa.me/");
  QString appStoreLink;

  // The messaging provider the server sends SMS and WhatsApp through, as the setup page names it: its
  // web address as the help text shows it, the sign-up page its button opens, its public WhatsApp test
  // sender, and the form of a WhatsApp group invite link shown as the link field's hint.
  QString messagingProviderSite = QStringLiteral("twilio.com");
  QString messagingProviderSignUpUrl = QStringLiteral("https://www.twilio.com/try-twilio");
  QString messagingSandboxSender = QStringLiteral("whatsapp:+14155238886");
  QString whatsappGroupLinkHint = QStringLiteral("https://chat.whatsapp.com/XXXXXXXXXXXXXXXXXXXXXX");

  // The NGO's registration number, printed after its name on donation receipts and certificates; empty
  // prints the name alone.
  QString ngoRegistrationNumber;

  // Addresses that always receive the built-in super-administrator profile (lower case, trimmed).
  QStringList masterSuperAdminEmails{QStringLiteral("admin@lumora.local")};

  bool isMasterSuperAdmin(const QString& email) const;

  // The demonstration account that nobody may delete (lower case, trimmed); empty: none is protected.
  QString protectedDemoAccountEmail;

  bool isProtectedDemoAccount(const QString& email) const;

  static DeploymentSettings load();
  static DeploymentSettings fromJson(const QByteArray& json, QString* error = nullptr);
  static QString defaultFilePath();
};

extern const kit::Provider<DeploymentSettings> deploymentSettingsProvider;
