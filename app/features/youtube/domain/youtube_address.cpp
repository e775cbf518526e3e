/*
 * Decides whether a typed text is a link to the site or something to search for, and builds the
 * address to load. A text that fails as a link falls through to the search, so a text that is not
 * blank gets an address.
 */
#include "features/youtube/domain/youtube_address.h"

#include "core/config/deployment_settings.h"

#include <QRegularExpression>

namespace {

bool isWebAddressWithHost(const QUrl& url) {
  const QString scheme = url.scheme().toLower();
  return url.isValid() && !url.host().isEmpty() &&
         (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

// Whether the lower-cased text holds the host (a blank setting names nothing).
bool namesHost(const QString& lowered, const QString& host) {
  const QString h = host.trimmed().toLower();
  return !h.isEmpty() && lowered.contains(h);
}

}  // namespace

QString youtubeHomeAddress(const DeploymentSettings& site) {
  QUrl url(site.videoSiteHome.trimmed(), QUrl::StrictMode);
  if (!isWebAddressWithHost(url)) url = QUrl(QStringLiteral("https://www.youtube.com"));
  // The search path is put after it: a "/" of its own would double.
  QString path = url.path();
  while (path.endsWith(QLatin1Char('/'))) path.chop(1);
  // A path of "/app//" is now "/app", and a bare "/" is empty, so a search starts at "/results"
  // right after the host.
  url.setPath(path);
  return url.toString(QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo | QUrl::FullyEncoded);
}

QString youtubeQueryComponent(const QString& text) {
  QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(text));
  // Must follow the encoding: a typed "+" is "%2B" by then, so "a + b" becomes "a+%2B+b".
  return encoded.replace(QStringLiteral("%20"), QStringLiteral("+"));
}

QUrl youtubeSearchAddress(const DeploymentSettings& site, const QString& text) {
  // The text is already encoded; fromEncoded takes the escapes as they are.
  return QUrl::fromEncoded(
      (youtubeHomeAddress(site) + QStringLiteral("/results?search_query=") + youtubeQueryComponent(text)).toLatin1(),
      QUrl::StrictMode);
}

std::optional<QUrl> youtubeAddressFor(const QString& text, const DeploymentSettings& site) {
  const QString trimmed = text.trimmed();
  if (trimmed.isEmpty()) return std::nullopt;
  const QString lowered = trimmed.toLower();
  if (namesHost(lowered, site.videoSiteHost) || namesHost(lowered, site.videoSiteShortLinkHost)) {
    // Anchored at the start, so a "://" further on, as inside a query, does not count as the
    // text's own scheme.
    static const QRegularExpression schemeFirst(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*://"));
    const QString address = schemeFirst.match(trimmed).hasMatch() ? trimmed : QStringLiteral("https://") + trimmed;
    const QUrl url(address, QUrl::StrictMode);
    // A sentence that merely mentions the host, with blanks before it, has no valid host and goes
    // to the search.
    if (isWebAddressWithHost(url)) return url;
  }
  return youtubeSearchAddress(site, trimmed);
}
