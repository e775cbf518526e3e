/*
 * Passes a release's address to the URL launcher plugin once it has met the scheme and host rules.
 */
#include "core/update/update_download.h"

#include "core/platform/app_plugins.h"
#include "engine/plugins/url_launcher.h"

#include <QUrl>

namespace UpdateDownload {

bool isDownloadAddress(const QString& url) {
  const QUrl parsed(url.trimmed(), QUrl::StrictMode);
  if (!parsed.isValid() || parsed.host().isEmpty()) return false;
  const QString scheme = parsed.scheme().toLower();
  return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

bool open(kit::ProviderContainer& container, const QString& url) {
  if (!isDownloadAddress(url)) return false;
  auto* launcher = container.read(appPluginsProvider).find<engine::UrlLauncher>();
  if (!launcher) return false;
  // Trimmed and parsed exactly as in the check, so the launcher gets the very address that passed.
  return launcher->launch(QUrl(url.trimmed(), QUrl::StrictMode));
}

}  // namespace UpdateDownload
