/*
 * Builds the HTML of the player pages, the addresses they are served at, and the short scripts
 * that steer them. The full page embeds the video site's frame and talks to it by posted messages:
 * it announces itself up to 8 times, 250 ms apart, then passes position, state and end on to the
 * host function. Play and pause are sent again every 180 ms, at most 8 times, until the reported
 * state agrees. The script builders call the window functions which that page defines. Link
 * parsing and number conversion stand apart from this.
 */
#include "features/online_class/domain/yt_player_page.h"

#include "core/config/deployment_settings.h"
#include "engine/plugins/html_webview.h"

#include <QRegularExpression>

#include <QMetaType>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

const QString kIdChars = QStringLiteral("([A-Za-z0-9_-]{11})");

// The 11 id characters after the first place `marker` (a pattern) matches, or none.
std::optional<QString> idAfter(const QString& text, const QString& marker) {
  // Nothing is asked of what follows the id: after "v=", "abcdefghijk&t=5" gives "abcdefghijk",
  // and a longer run of id characters gives its first 11.
  const QRegularExpression pattern(marker + kIdChars);
  const QRegularExpressionMatch m = pattern.match(text);
  if (!m.hasMatch()) return std::nullopt;
  return m.captured(1);
}

QString hostMarker(const QString& host, const char* path) {
  // Only the host is escaped, so that its dots match dots alone; the path is taken as pattern
  // text.
  return QRegularExpression::escape(host) + QString::fromLatin1(path);
}

// The page's own script; %1 is the host-call function's name.
const char* kPageScript = R"JS(
var playing = true, ended = false, timer = null;
var f = document.getElementById('f');
var tap = document.getElementById('tap');
var curtain = document.getElementById('curtain');
function lift() { curtain.style.opacity = '0'; setTimeout(function () { curtain.style.display = 'none'; }, 300); }
function post(m) { try { f.contentWindow.postMessage(JSON.stringify(m), '*'); } catch (e) {} }
function ch() { try { var h = window['%1']; if (typeof h === 'function') h.apply(null, arguments); } catch (e) {} }
function command(func, args) { post({event: 'command', func: func, args: args || []}); }
function ensure(want) {
  var func = want ? 'playVideo' : 'pauseVideo';
  command(func);
  if (timer) { clearInterval(timer); timer = null; }
  var resent = 0;
  timer = setInterval(function () {
    if (playing === want || resent >= 8) { clearInterval(timer); timer = null; return; }
    resent++;
    command(func);
  }, 180);
}
window.ytPlay = function () { ensure(true); };
window.ytPause = function () { ensure(false); };
window.ytVol = function (v) { command('setVolume', [v]); };
window.ytQuality = function (q) { command('setPlaybackQuality', [q]); };
window.ytSeek = function (t) { command('seekTo', [t, true]); };
tap.addEventListener('click', function () { if (playing) window.ytPause(); else window.ytPlay(); });
window.addEventListener('load', function () {
  var sent = 0;
  var handshake = setInterval(function () {
    post({event: 'listening', id: 1, channel: 'widget'});
    if (++sent >= 8) clearInterval(handshake);
  }, 250);
  setTimeout(lift, 5000);
});
function onState(state) {
  playing = state === 1 || state === 3;
  if (state === 1) lift();
  ch('state', state);
  if (state === 0 && !ended) { ended = true; ch('ended'); }
}
window.addEventListener('message', function (e) {
  if (e.source !== f.contentWindow) return;
  var d;
  try { d = JSON.parse(e.data); } catch (x) { return; }
  if (!d || typeof d !== 'object' || !d.event) return;
  if (d.event === 'infoDelivery' && d.info && typeof d.info === 'object') {
    var info = d.info;
    if (typeof info.currentTime === 'number') {
      ch('pos', Math.floor(info.currentTime), Math.floor(typeof info.duration === 'number' ? info.duration : 0));
    }
    if (typeof info.playerState === 'number') onState(info.playerState);
  } else if (d.event === 'onStateChange') {
    var state = typeof d.info === 'number' ? d.info : (d.info && d.info.playerState);
    if (typeof state === 'number') onState(state);
  }
});
)JS";

// The start of a page, up to and with its body tag: a viewport that follows the screen, and `style`.
QString ytDocument(const QString& style) {
  // Leaves the body open; the caller adds the content and the closing tags.
  return QStringLiteral(
             "<!DOCTYPE html><html><head><meta charset=\"utf-8\">"
             "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
             "<style>") +
         style + QStringLiteral("</style></head><body>");
}

}  // namespace

// Gives a number only when it fits an int, and nothing for text, booleans or an empty value. A
// fraction is cut toward zero: 42.9 gives 42, or nothing with wholeOnly, while 42.0 gives 42
// either way.
std::optional<int> ytNumberAsInt(const QVariant& value, bool wholeOnly) {
  switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong: {
      const qint64 whole = value.toLongLong();
      // Tested as unsigned, because a value above the signed 64-bit range would turn negative in
      // toLongLong() and could pass the range check below.
      if (value.typeId() == QMetaType::ULongLong &&
          value.toULongLong() > quint64(std::numeric_limits<int>::max()))
        return std::nullopt;
      if (whole > std::numeric_limits<int>::max() || whole < std::numeric_limits<int>::min())
        return std::nullopt;
      return int(whole);
    }
    case QMetaType::Double:
    case QMetaType::Float: {
      const double number = value.toDouble();
      // Has to come before the cast: converting a NaN, an infinity or a number outside the int
      // range to int is undefined behaviour in C++.
      if (!std::isfinite(number) || std::abs(number) >= double(std::numeric_limits<int>::max()))
        return std::nullopt;
      const double truncated = std::trunc(number);
      if (wholeOnly && truncated != number) return std::nullopt;
      return int(truncated);
    }
    default: return std::nullopt;
  }
}

bool isYtVideoId(const QString& text) {
  static const QRegularExpression id(QStringLiteral("^[A-Za-z0-9_-]{11}$"));
  return id.match(text).hasMatch();
}

// Tries the forms in a fixed order and the first match wins: short link, "v=" parameter, embed
// path, shorts path, and last the whole text as a bare id. Trimming matters for that last form,
// where spaces around the id would fail the match.
std::optional<QString> extractYtId(const QString& link, const DeploymentSettings& site) {
  const QString text = link.trimmed();
  // A blank host setting would make its pattern match any "/".
  if (!site.videoSiteShortLinkHost.isEmpty()) {
    if (auto id = idAfter(text, hostMarker(site.videoSiteShortLinkHost, "/"))) return id;
  }
  // Needs no host, so it works with any site's watch link. The "?" or "&" right before it keeps a
  // parameter that merely ends in "v", such as "rv=", from matching.
  if (auto id = idAfter(text, QStringLiteral("[?&]v="))) return id;
  if (!site.videoSiteHost.isEmpty()) {
    if (auto id = idAfter(text, hostMarker(site.videoSiteHost, "/embed/"))) return id;
    if (auto id = idAfter(text, hostMarker(site.videoSiteHost, "/shorts/"))) return id;
  }
  return isYtVideoId(text) ? std::optional<QString>(text) : std::nullopt;
}

QString ytEmbedOrigin(const DeploymentSettings& site) {
  const QString setting = site.videoSiteEmbedHost.trimmed();
  // A setting that is a bare host name would be read as a path without a scheme, so https is put
  // in front.
  QUrl url(setting.contains(QLatin1String("://")) ? setting : QStringLiteral("https://") + setting);
  const QString scheme = url.scheme().toLower();
  // A setting that gives no host, or a scheme other than http and https, falls back to the public
  // site, so the page still gets a frame address.
  if (!url.isValid() || url.host().isEmpty() ||
      (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
    url = QUrl(QStringLiteral("https://www.youtube.com"));
  // Scheme, host and port only, percent-encoded: nothing in it can leave the page's src attribute.
  return url.toString(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo |
                      QUrl::StripTrailingSlash | QUrl::FullyEncoded);
}

// Used both for the page's address and for the origin parameter given to the player, so the two
// agree.
QString ytPageOrigin(quint16 port) {
  return QStringLiteral("http://127.0.0.1:") + QString::number(port);
}

QUrl ytPageAddress(quint16 port, int pageCounter) {
  // The counter only makes one load's address differ from the next, as in "/?n=3" and "/?n=4"; the
  // page is the same for any query.
  return QUrl(ytPageOrigin(port) + QStringLiteral("/?n=") + QString::number(pageCounter));
}

QString ytPlayerHtml(const QString& videoId, int startSecond, quint16 port, const QString& quality,
                     const QString& embedOrigin) {
  // Text that is not an id becomes empty instead of entering the markup; the page is still built,
  // with a frame that names no video.
  const QString id = isYtVideoId(videoId) ? videoId : QString();
  QString src = embedOrigin + QStringLiteral("/embed/") + id +
                QStringLiteral(
                    "?enablejsapi=1&autoplay=1&rel=0&modestbranding=1&playsinline=1&fs=0&controls=0"
                    "&iv_load_policy=3&disablekb=1&showinfo=0&start=") +
                QString::number(std::max(0, startSecond));
  // A quality outside the known list, like "default", adds no parameter and leaves the choice to
  // the player.
  if (kYtQualities.contains(quality) && quality != QLatin1String("default"))
    src += QStringLiteral("&vq=") + quality;
  src += QStringLiteral("&origin=") + ytPageOrigin(port);
  const QString style = QStringLiteral(
      "html,body{margin:0;height:100%;background:#000;overflow:hidden}#f{width:100%;height:100%;border:0}");
  // Shared by two layers over the frame. The tap layer (z-index 10) takes the clicks and toggles
  // play and pause; the black curtain (20) lies above it and is lifted when playing starts, or 5
  // seconds after the page has loaded if it never does.
  const QString cover = QStringLiteral("position:fixed;top:0;left:0;width:100%;height:100%;");
  return ytDocument(style) + QStringLiteral("<iframe id=\"f\" src=\"") + src +
         QStringLiteral(
             "\" allow=\"autoplay; fullscreen; encrypted-media\" allowfullscreen></iframe>"
             "<div id=\"tap\" style=\"") +
         cover +
         QStringLiteral(
             "z-index:10;cursor:pointer;background:transparent\"></div><div id=\"curtain\" style=\"") +
         cover +
         QStringLiteral("z-index:20;background:#000;opacity:1;transition:opacity 0.25s\"></div><script>") +
         QString::fromLatin1(kPageScript).arg(QString::fromLatin1(engine::WebView::kHostCallFunction)) +
         QStringLiteral("</script></body></html>");
}

// The plain variant: no script, no covering layers and no enablejsapi, so the player's own
// controls and fullscreen button stay usable, and the scripts below have no effect on it.
QString ytLinkPlayerHtml(const QString& videoId, quint16 port, const QString& embedOrigin) {
  const QString id = isYtVideoId(videoId) ? videoId : QString();
  const QString src = embedOrigin + QStringLiteral("/embed/") + id +
                      QStringLiteral("?autoplay=1&rel=0&modestbranding=1&playsinline=1&fs=1&origin=") +
                      ytPageOrigin(port);
  return ytDocument(QStringLiteral("html,body{margin:0;height:100%;background:#000;overflow:hidden}"
                                    "iframe{display:block;width:100%;height:100%;border:0}")) +
         QStringLiteral("<iframe src=\"") + src +
         QStringLiteral("\" allow=\"autoplay; fullscreen; encrypted-media\" allowfullscreen></iframe></body></html>");
}

QString ytPlayScript() {
  // The test for the function makes this do nothing on a page whose script has not run yet; the
  // pause, volume and seek scripts are guarded in the same way.
  return QStringLiteral("try{window.ytPlay&&window.ytPlay();}catch(e){}");
}

QString ytPauseScript() {
  return QStringLiteral("try{window.ytPause&&window.ytPause();}catch(e){}");
}

QString ytVolumeScript(int volume) {
  // Values outside the range are pulled to its ends: 150 sends 100 and -5 sends 0.
  return QStringLiteral("try{window.ytVol&&window.ytVol(") + QString::number(std::clamp(volume, 0, 100)) +
         QStringLiteral(");}catch(e){}");
}

QString ytSeekScript(double seconds) {
  // Rounds to the nearest second, so 12.6 seeks to 13. NaN and infinity become 0 here, since they
  // could not be converted to an integer.
  const double whole = std::isfinite(seconds) ? std::round(seconds) : 0.0;
  // Limited before the cast, so the conversion cannot overflow; a negative time seeks to 0 and
  // anything from 1e9 up to 1000000000. An integer also prints as plain digits, without an
  // exponent.
  const qint64 value = whole <= 0 ? 0 : whole >= 1e9 ? qint64(1e9) : qint64(whole);
  return QStringLiteral("try{window.ytSeek&&window.ytSeek(") + QString::number(value) +
         QStringLiteral(");}catch(e){}");
}
