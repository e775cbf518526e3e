/*
 * Works out from plain strings which address is opened and what a new web view must do after its
 * first load. An address is marked by appUrl() first; steeringFor() then compares the marked form
 * with the remembered one and calls steeringScript() when there is a fragment to move to. No state
 * is kept here: the caller passes in the remembered address.
 */
#include "features/web/domain/in_app_web_address.h"

#include "kit/json.h"

#include <QUrl>

#include <nlohmann/json.hpp>

namespace in_app_web {
namespace {

const QString kAppMark = QStringLiteral("app=1");

QString withMark(const QString& part) {
  return part + (part.contains(QLatin1Char('?')) ? QLatin1Char('&') : QLatin1Char('?')) + kAppMark;
}

// A JavaScript string literal of `text`: JSON's string form is one.
QString jsString(const QString& text) {
  return QString::fromUtf8(kit::compactJson(kit::OrderedJson(text.toStdString())));
}

}  // namespace

QString appUrl(const QString& address) {
  if (address.contains(kAppMark)) return address;
  const qsizetype hash = address.indexOf(QLatin1Char('#'));
  if (hash < 0) return withMark(address);
  // The mark goes before the fragment, as text after "#" is not part of the query: "/a?x=1#top"
  // becomes "/a?x=1&app=1#top".
  return withMark(address.left(hash)) + address.mid(hash);
}

bool isLoadable(const QString& address) {
  const QUrl url(address);
  const QString scheme = url.scheme().toLower();
  return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
         !url.host().isEmpty();
}

Steering steeringFor(const std::optional<QString>& remembered, const QString& appUrl,
                     const QString& siteHost) {
  if (!remembered || *remembered == appUrl) return {};
  // A fragment only counts after the first character; an address starting with "#" has none.
  if (appUrl.indexOf(QLatin1Char('#')) <= 0) return {Steering::Kind::load, {}};
  return {Steering::Kind::script, steeringScript(appUrl, siteHost)};
}

QString steeringScript(const QString& appUrl, const QString& siteHost) {
  const qsizetype hash = appUrl.indexOf(QLatin1Char('#'));
  // Keeps its "#"; without a fragment it is an empty text.
  const QString fragment = hash < 0 ? QString() : appUrl.mid(hash);
  // All three texts go in with one arg() call. Chained calls would also replace a "%2" inside a
  // text already inserted, and encoded addresses hold such pairs, as in "%20".
  return QStringLiteral(
             "if (window.location.host === %1) { window.location.hash = %2; } "
             "else { window.location.href = %3; }")
      .arg(jsString(siteHost), jsString(fragment), jsString(appUrl));
}

QString siteHostOf(const QString& siteAddress) {
  const QUrl url(siteAddress);
  if (url.host().isEmpty()) return {};
  // A page reports no port when it is the scheme's own.
  const int port = url.port(url.scheme() == QLatin1String("https") ? 443 : 80);
  const bool ownPort = port == (url.scheme() == QLatin1String("https") ? 443 : 80);
  // For https, a written port 443 is dropped just like a missing one, while 8443 gives the host
  // followed by ":8443".
  return ownPort ? url.host() : QStringLiteral("%1:%2").arg(url.host()).arg(port);
}

}  // namespace in_app_web
