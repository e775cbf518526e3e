#pragma once

#include "support/http_test_server.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QStringList>

namespace lumora::test {

// The video site's embedded player as the player page meets it, on loopback: it answers the
// listening handshake by reporting (infoDelivery with currentTime, duration and playerState),
// obeys playVideo, pauseVideo, seekTo and setVolume, plays `durationSeconds` of video at ten video
// seconds a real second, and at the end reports state 0 twice (infoDelivery, then onStateChange).
// Every command it receives is also sent to its server as "/command?func=...&args=[...]", so a test
// sees what the page asked. Point the embed host setting at origin().
class FakeVideoEmbedSite {
 public:
  explicit FakeVideoEmbedSite(int durationSeconds = 3)
      : m_server([durationSeconds](const HttpRequestRecord& request) {
          HttpReply reply;
          reply.contentType = "text/html; charset=utf-8";
          if (request.path.startsWith(QLatin1String("/embed/"))) {
            reply.body = QByteArray(kPlayer).replace("__DURATION__", QByteArray::number(durationSeconds));
          } else {
            reply.contentType = "text/plain";
          }
          return reply;
        }) {}

  QString origin() const { return m_server.baseUrl(); }
  HttpTestServer& server() { return m_server; }

  // The embed loads, oldest first.
  QList<HttpRequestRecord> embedLoads() const {
    QList<HttpRequestRecord> loads;
    for (const HttpRequestRecord& r : m_server.requests())
      if (r.path.startsWith(QLatin1String("/embed/"))) loads << r;
    return loads;
  }
  // The commands the player received, as "func" or "func:args" (args as compact JSON), oldest first.
  QStringList commands() const {
    QStringList out;
    for (const HttpRequestRecord& r : m_server.requests()) {
      if (r.path != QLatin1String("/command")) continue;
      const QString func = r.query.queryItemValue(QStringLiteral("func"), QUrl::FullyDecoded);
      const QJsonArray args =
          QJsonDocument::fromJson(r.query.queryItemValue(QStringLiteral("args"), QUrl::FullyDecoded).toUtf8())
              .array();
      out << (args.isEmpty() ? func
                             : func + QLatin1Char(':') +
                                   QString::fromUtf8(QJsonDocument(args).toJson(QJsonDocument::Compact)));
    }
    return out;
  }

 private:
  static constexpr const char* kPlayer =
      R"(<!doctype html><html><body style="margin:0;background:#1b1b1b;color:#fff;
font:28px sans-serif;display:flex;align-items:center;justify-content:center;height:100vh">
<div id="shown">Lesson video</div>
<script>
var q = new URLSearchParams(location.search);
var origin = q.get('origin') || '*';
var duration = __DURATION__, time = Number(q.get('start') || 0), state = -1, listening = false, ticker = null;
function send(m) { parent.postMessage(JSON.stringify(m), origin); }
function report() { send({event: 'infoDelivery', info: {currentTime: time, duration: duration, playerState: state}}); }
function setState(s) { state = s; send({event: 'onStateChange', info: s}); }
function tick() {
  if (state === 1) time = Math.min(duration, time + 1);
  document.getElementById('shown').textContent = 'Lesson video ' + time + ' / ' + duration + ' s';
  if (state === 1 && time >= duration) {
    state = 0;
    report();
    setState(0);
    clearInterval(ticker);
    return;
  }
  report();
}
function play() {
  if (state === 0) return;
  setState(1);
  if (!ticker) ticker = setInterval(tick, 100);
}
window.addEventListener('message', function (e) {
  var d;
  try { d = JSON.parse(e.data); } catch (x) { return; }
  if (d.event === 'listening') {
    if (listening) return;
    listening = true;
    report();
    if (q.get('autoplay') === '1') play();
    return;
  }
  if (d.event !== 'command') return;
  fetch('/command?func=' + encodeURIComponent(d.func) + '&args=' + encodeURIComponent(JSON.stringify(d.args || [])));
  if (d.func === 'playVideo') play();
  else if (d.func === 'pauseVideo') { if (state !== 0) setState(2); }
  else if (d.func === 'seekTo') { time = Number(d.args[0]); report(); }
});
</script></body></html>)";

  HttpTestServer m_server;
};

}  // namespace lumora::test
