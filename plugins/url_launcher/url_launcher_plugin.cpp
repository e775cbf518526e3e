/*
 * Checks an address before handing it to the desktop: launch runs canLaunch first, so
 * QDesktopServices never sees a refused address. False from launch therefore means either a
 * refusal here or that the desktop could not open it.
 */
#include "plugins/url_launcher/url_launcher_plugin.h"

#include <QDesktopServices>

namespace plugins {

bool UrlLauncherPlugin::canLaunch(const QUrl& url) const {
  if (!url.isValid()) return false;
  const QString scheme = url.scheme().toLower();
  if (scheme == QLatin1String("http") || scheme == QLatin1String("https")) return !url.host().isEmpty();
  if (scheme == QLatin1String("mailto") || scheme == QLatin1String("tel")) return !url.path().isEmpty();
  return false;
}

bool UrlLauncherPlugin::launch(const QUrl& url) {
  return canLaunch(url) && QDesktopServices::openUrl(url);
}

}  // namespace plugins

void RegisterUrlLauncherPlugin(engine::PluginRegistrar& registrar) {
  registrar.addPlugin(std::make_unique<plugins::UrlLauncherPlugin>());
}
