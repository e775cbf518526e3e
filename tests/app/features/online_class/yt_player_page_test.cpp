/*
 * Tests the pieces behind the player page one by one, without a browser engine. Links, page text
 * and scripts come from plain functions whose results are compared directly. The bridge tests let
 * a fake view call the host as a page would, then look at the settings and the recorded callbacks,
 * while the server test fetches over real loopback HTTP. Store and bridge tests need the boxes
 * fixture because positions live in the settings.
 */
#include "features/online_class/data/yt_page_server.h"
#include "features/online_class/data/yt_position_store.h"
#include "features/online_class/domain/yt_player_page.h"
#include "features/online_class/presentation/yt_player_bridge.h"

#include "app/features/web/fake_web_view.h"
#include "core/config/deployment_settings.h"
#include "support/app_fixture.h"
#include "support/test_util.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <gtest/gtest.h>

#include <limits>

namespace {

TEST(ExtractYtId, FindsTheIdAfterEachMarkerOrAsTheWholeText) {
  const DeploymentSettings site;
  // A bare text must be exactly 11 characters: 10 and 12 both give nothing. After a marker a
  // longer run is cut to 11 and a shorter one, such as "bad" before the space, is refused. The
  // "v=" marker is not tied to a host, so the example.com link gives an id too.
  const struct {
    const char* link;
    const char* id;  // null: none
  } cases[] = {
      {"https://www.youtube.com/watch?feature=share&list=PL1&v=dQw4w9WgXcQ&t=30", "dQw4w9WgXcQ"},
      {"https://youtu.be/dQw4w9WgXcQ?si=abc&t=12", "dQw4w9WgXcQ"},
      {"  dQw4w9WgXcQ  ", "dQw4w9WgXcQ"},
      {"dQw4w9WgXc", nullptr},
      {"dQw4w9WgXcQQ", nullptr},
      {"https://www.youtube.com/embed/abcdefghijk?rel=0", "abcdefghijk"},
      {"https://youtube.com/shorts/A_b-C_d-E_f", "A_b-C_d-E_f"},
      {"https://youtu.be/dQw4w9WgXcQQQQ", "dQw4w9WgXcQ"},  // a longer run gives its first 11
      {"https://youtu.be/short", nullptr},
      {"https://youtuXbe/dQw4w9WgXcQ", nullptr},  // the host's dot is a dot
      {"https://YOUTU.BE/dQw4w9WgXcQ", nullptr},  // markers are matched with their case
      {"https://example.com/page?v=abcdefghijk", "abcdefghijk"},
      {"https://www.youtube.com/watch?v=bad id here", nullptr},
      {"", nullptr},
  };
  for (const auto& c : cases) {
    const std::optional<QString> id = extractYtId(QString::fromUtf8(c.link), site);
    // A null pointer would become a null QString, which an optional holds as a value, so "no id"
    // needs its own comparison with nullopt.
    if (c.id) {
      EXPECT_EQ(id, QString::fromLatin1(c.id)) << c.link;
    } else {
      EXPECT_EQ(id, std::nullopt) << c.link;
    }
  }
}

TEST(ExtractYtId, ReadsTheHostsFromTheSettingsAndIgnoresBlankOnes) {
  DeploymentSettings site;
  site.videoSiteShortLinkHost = "v.school.in";
  site.videoSiteHost = "";
  // The configured short-link host takes the place of the default one, so the youtu.be link on the
  // next line stops matching.
  EXPECT_EQ(extractYtId("https://v.school.in/abcdefghijk", site), "abcdefghijk");
  EXPECT_EQ(extractYtId("https://youtu.be/abcdefghijk", site), std::nullopt);
  EXPECT_EQ(extractYtId("https://x.org/a/embed/abcdefghijk", site), std::nullopt)
      << "a blank main host adds no pattern";
}

TEST(YtPlayerHtml, CarriesOnlyCheckedValuesIntoTheEmbedAddress) {
  const QString origin = "https://www.youtube.com";
  // Second 95 and port 41234 are easy to find again in the text: the port ends up in the origin
  // parameter, which names the loopback page and not the embed site.
  const QString plain = ytPlayerHtml("dQw4w9WgXcQ", 95, 41234, "default", origin);
  EXPECT_TRUE(
      plain.contains("src=\"https://www.youtube.com/embed/dQw4w9WgXcQ?enablejsapi=1&autoplay=1&rel=0&"
                     "modestbranding=1&playsinline=1&fs=0&controls=0&iv_load_policy=3&disablekb=1&"
                     "showinfo=0&start=95&origin=http://127.0.0.1:41234\""))
      << plain.toStdString();
  // "default" means no quality parameter at all. A known name such as hd720 is added as vq, and an
  // unknown one is left out just like the default.
  EXPECT_FALSE(plain.contains("vq="));
  EXPECT_TRUE(ytPlayerHtml("dQw4w9WgXcQ", 0, 41234, "hd720", origin).contains("start=0&vq=hd720&origin="));
  EXPECT_FALSE(ytPlayerHtml("dQw4w9WgXcQ", 0, 1, "hd4k", origin).contains("vq=")) << "unknown quality";
  EXPECT_TRUE(ytPlayerHtml("dQw4w9WgXcQ", -5, 1, "default", origin).contains("start=0&"));
  // The id is checked again here, whatever the caller did before. A text that fails leaves the id
  // part of the address empty, so none of its characters get into the markup.
  const QString injected = ytPlayerHtml("\"><script>x", 0, 1, "default", origin);
  EXPECT_TRUE(injected.contains("/embed/?enablejsapi=1")) << "a text that is no id reaches no page";
  EXPECT_FALSE(injected.contains("<script>x"));
  EXPECT_TRUE(
      plain.contains("html,body{margin:0;height:100%;background:#000;overflow:hidden}"
                     "#f{width:100%;height:100%;border:0}"));
  EXPECT_TRUE(plain.contains("allow=\"autoplay; fullscreen; encrypted-media\" allowfullscreen"));
  EXPECT_TRUE(plain.contains("window['lumoraHostCall']"));
}

TEST(YtPlayerHtml, EmbedOriginIsTheSettingOverHttpsOrAWholeOrigin) {
  DeploymentSettings site;
  EXPECT_EQ(ytEmbedOrigin(site), "https://www.youtube.com");
  // A whole http origin is taken as it stands, port included, which lets the engine test point the
  // page at its loopback site. A value with another scheme, or a blank one, falls back to the
  // default host.
  site.videoSiteEmbedHost = "http://127.0.0.1:8123";
  EXPECT_EQ(ytEmbedOrigin(site), "http://127.0.0.1:8123");
  site.videoSiteEmbedHost = "javascript:alert(1)";
  EXPECT_EQ(ytEmbedOrigin(site), "https://www.youtube.com");
  site.videoSiteEmbedHost = "";
  EXPECT_EQ(ytEmbedOrigin(site), "https://www.youtube.com");
}

TEST(YtPlayerScripts, HoldTheirValuesToWhatThePageAccepts) {
  // The check for the function and the catch make the script a no-op on a page that has not
  // defined it.
  EXPECT_EQ(ytPlayScript(), "try{window.ytPlay&&window.ytPlay();}catch(e){}");
  EXPECT_EQ(ytPauseScript(), "try{window.ytPause&&window.ytPause();}catch(e){}");
  EXPECT_EQ(ytVolumeScript(55), "try{window.ytVol&&window.ytVol(55);}catch(e){}");
  // Volume is held to 0 to 100, so 130 becomes 100 and -3 becomes 0. Seeking rounds to the nearest
  // second, 61.6 to 62, and has no upper limit tested here.
  EXPECT_EQ(ytVolumeScript(130), "try{window.ytVol&&window.ytVol(100);}catch(e){}");
  EXPECT_EQ(ytVolumeScript(-3), "try{window.ytVol&&window.ytVol(0);}catch(e){}");
  EXPECT_EQ(ytSeekScript(61.6), "try{window.ytSeek&&window.ytSeek(62);}catch(e){}");
  // NaN compares false with everything, so a range check alone can let it through, and converting
  // it to an integer is undefined in C++.
  EXPECT_EQ(ytSeekScript(std::numeric_limits<double>::quiet_NaN()),
            "try{window.ytSeek&&window.ytSeek(0);}catch(e){}");
  EXPECT_EQ(ytSeekScript(-4), "try{window.ytSeek&&window.ytSeek(0);}catch(e){}");
  EXPECT_EQ(ytPageAddress(5000, 3), QUrl("http://127.0.0.1:5000/?n=3"));
}

using YtPositionStoreTest = lumora::test::BoxesFixture;

TEST_F(YtPositionStoreTest, StartsFromTheWholeStoredSecondAndZeroForAnythingElse) {
  EXPECT_EQ(YtPositionStore::key("Class 6/Science/Chapter 3", 2), "yt_pos_Class 6/Science/Chapter 3_p2");
  // The stored type counts, not what QVariant could convert: the text "95" and true both give 0.
  // Reals lose their fraction, 95.7 to 95, and 1e300 fits no int, so it gives 0 as well.
  const struct {
    QVariant stored;
    int start;
  } cases[] = {
      {QVariant(95.7), 95}, {QVariant(120), 120}, {QVariant(qint64(7)), 7}, {QVariant("95"), 0},
      {QVariant(true), 0},  {QVariant(-12), 0},   {QVariant(1e300), 0},     {QVariant(-0.5), 0},
  };
  for (const auto& c : cases) {
    settings().put("yt_pos_A_p0", c.stored);
    EXPECT_EQ(YtPositionStore::resumeSeconds("yt_pos_A_p0"), c.start) << c.stored.toString().toStdString();
  }
  EXPECT_EQ(YtPositionStore::resumeSeconds("yt_pos_none_p0"), 0);
  // 95.7 already resumes at 95, so a store that skipped writing an equal second would leave the
  // real in place. The type check shows that it is replaced.
  settings().put("yt_pos_A_p0", 95.7);
  YtPositionStore::store("yt_pos_A_p0", 95);
  EXPECT_EQ(settings().get("yt_pos_A_p0").typeId(), QMetaType::LongLong) << "a real becomes whole seconds";
  kit::BoxStore::instance().closeAll();
  EXPECT_EQ(YtPositionStore::resumeSeconds("yt_pos_A_p0"), 0);
  YtPositionStore::store("yt_pos_A_p0", 3);  // no box: nothing, and no failure
}

class YtPlayerBridgeTest : public lumora::test::BoxesFixture {
 protected:
  void SetUp() override {
    BoxesFixture::SetUp();
    m_view = new lumora::test::FakeWebView(&m_parent);
    // The key callback reads m_part at each report, so a test can switch parts without attaching
    // the bridge again.
    YtPlayerBridge::attach(
        *m_view, QUrl("http://127.0.0.1:4000"),
        {.positionKey = [this] { return YtPositionStore::key("Class 6/Science/Ch 1", m_part); },
         .onPos = [this](const YtPosReport& r) { m_positions << r; },
         .onState = [this](int s) { m_states << s; },
         .onEnded = [this] { ++m_ended; }});
    // Host calls are answered only while the view is on the bridge's origin, so without this load
    // the calls made by the tests would be dropped.
    ASSERT_TRUE(m_view->loadUrl(QUrl("http://127.0.0.1:4000/?n=1")));
  }

  QWidget m_parent;
  lumora::test::FakeWebView* m_view = nullptr;
  int m_part = 0;
  QList<YtPosReport> m_positions;
  QList<int> m_states;
  int m_ended = 0;
};

TEST_F(YtPlayerBridgeTest, APositionIsStoredUnderTheCurrentPartsKeyBeforeTheViewHearsOfIt) {
  m_view->callFromPage("pos", {qint64(12), qint64(300)});
  // From here on positions belong to part 2: the 12 stays under p0 and the 40 goes under p2.
  m_part = 2;
  m_view->callFromPage("pos", {40.0});  // reals without a fraction cross the channel as well
  EXPECT_EQ(settings().get("yt_pos_Class 6/Science/Ch 1_p0"), QVariant(qint64(12)));
  EXPECT_EQ(settings().get("yt_pos_Class 6/Science/Ch 1_p2").toInt(), 40);
  ASSERT_EQ(m_positions.size(), 2);
  EXPECT_EQ(m_positions[0].seconds, 12);
  EXPECT_EQ(m_positions[0].duration, 300);
  EXPECT_EQ(m_positions[1].duration, std::nullopt);
}

TEST_F(YtPlayerBridgeTest, AMalformedPositionStoresNothing) {
  // A list as the first argument is spelled out as one QVariant: a braced list holding one list is
  // that list itself for some compilers and a list of one list for others.
  const QVariantList malformed[] = {{},        {"12", 300},       {12.5, 300}, {QVariant()},
                                    {-3, 300}, {QVariant(QVariantList{1})}, {1e12, 1}};
  // Refused in turn are no arguments, a text, a fraction, an invalid variant, a negative second, a
  // nested list and 1e12, which is more than a 32-bit int holds. A fractional second is refused
  // here, though a fractional state is truncated.
  for (const QVariantList& arguments : malformed) m_view->callFromPage("pos", arguments);
  EXPECT_TRUE(m_positions.isEmpty());
  EXPECT_FALSE(settings().contains("yt_pos_Class 6/Science/Ch 1_p0"));
  m_view->callFromPage("pos", {5, "long"});
  ASSERT_EQ(m_positions.size(), 1) << "a duration that is no number is only left out";
  EXPECT_EQ(m_positions[0].duration, std::nullopt);
}

TEST_F(YtPlayerBridgeTest, StatesAreWholeNumbersOrTruncatedAndTheEndIsPassedOn) {
  m_view->callFromPage("state", {1});
  m_view->callFromPage("state", {3.9});
  m_view->callFromPage("state", {"2"});
  m_view->callFromPage("state", {});
  m_view->callFromPage("ended");
  m_view->callFromPage("unknown", {1});
  // Of the five state and unknown calls two remain: 1 as it is and 3.9 cut to 3. The text "2" and
  // the empty call are dropped, and "unknown" has no handler.
  EXPECT_EQ(m_states, QList<int>({1, 3}));
  EXPECT_EQ(m_ended, 1);
  EXPECT_TRUE(YtPlayerBridge::isPlaying(1));
  EXPECT_TRUE(YtPlayerBridge::isPlaying(3));
  EXPECT_FALSE(YtPlayerBridge::isPlaying(2));
  EXPECT_FALSE(YtPlayerBridge::isPlaying(0));
}

TEST_F(YtPlayerBridgeTest, TheViewStaysOnThePageOriginAndAnswersOnlyThere) {
  // An origin is scheme, host and port together, so another port or https on the same port is
  // refused, while another query, as in n=9 below, is allowed.
  EXPECT_FALSE(m_view->loadUrl(QUrl("http://127.0.0.1:4001/")));
  EXPECT_FALSE(m_view->loadUrl(QUrl("https://127.0.0.1:4000/")));
  EXPECT_FALSE(m_view->mayShowInMainFrame(QUrl("https://www.youtube.com/watch?v=dQw4w9WgXcQ")));
  EXPECT_TRUE(m_view->mayShowInMainFrame(QUrl("http://127.0.0.1:4000/?n=9")));

  // A page elsewhere (as if the view had been sent there anyway) reaches no handler.
  m_view->history << QUrl("http://127.0.0.1:4001/");
  m_view->callFromPage("ended");
  m_view->callFromPage("pos", {9});
  EXPECT_EQ(m_ended, 0);
  EXPECT_TRUE(m_positions.isEmpty());
}

TEST(WebViewHostCalls, WithoutAnOriginNoCallIsAnswered) {
  QWidget parent;
  lumora::test::FakeWebView view(&parent);
  int calls = 0;
  view.addHostHandler("ping", [&](const QVariantList&) { ++calls; });
  view.loadUrl(QUrl("http://127.0.0.1:4000/"));
  view.callFromPage("ping");
  EXPECT_EQ(calls, 0);
  // The page is already loaded, so naming its origin is enough for the next call to be answered.
  // The first ping was dropped, not queued, hence a count of 1 and not 2.
  view.restrictToOrigin(QUrl("http://127.0.0.1:4000"));
  view.callFromPage("ping");
  EXPECT_EQ(calls, 1);
}

QByteArray fetch(const QUrl& url, QByteArray* contentType = nullptr, const QByteArray& verb = "GET") {
  // A new manager for each call reuses no open connection, so a fetch after the server has closed
  // has to connect afresh.
  QNetworkAccessManager network;
  QNetworkReply* reply = network.sendCustomRequest(QNetworkRequest(url), verb);
  // Replies are delivered through the event loop, so the wait must keep it running. A refused
  // connection finishes as well and leaves an empty body.
  lumora::test::spinUntil([&] { return reply->isFinished(); }, 10000);
  if (contentType) *contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
  const QByteArray body = reply->readAll();
  reply->deleteLater();
  return body;
}

TEST(YtPageServer, AnswersEveryRequestWithThePageOfThatMoment) {
  YtPageState state{.videoId = "dQw4w9WgXcQ", .startSecond = 0, .quality = "default"};
  // The state is captured by reference and copied out at each request, so assigning to it below
  // changes the next page without touching the server.
  YtPageServer server("https://www.youtube.com", [&state] { return state; });
  EXPECT_FALSE(server.isReady());
  ASSERT_TRUE(server.start());
  ASSERT_TRUE(server.isReady());
  ASSERT_GT(server.port(), 0);
  EXPECT_EQ(server.origin(), QUrl("http://127.0.0.1:" + QString::number(server.port())));
  // pageAddress only reads the counter, while nextPageAddress raises it first: n=0, then n=1, and
  // the fetch below uses n=2.
  EXPECT_EQ(server.pageAddress().query(), "n=0");
  EXPECT_EQ(server.nextPageAddress().query(), "n=1");
  EXPECT_EQ(server.pageCounter(), 1);

  QByteArray type;
  const QByteArray first = fetch(server.nextPageAddress(), &type);
  EXPECT_EQ(type, "text/html; charset=utf-8");
  EXPECT_TRUE(first.contains("/embed/dQw4w9WgXcQ?")) << first.toStdString();
  EXPECT_TRUE(first.contains("origin=http://127.0.0.1:" + QByteArray::number(server.port())));

  // Read when asked: a later request shows the state then, whatever its path or method.
  state = {.videoId = "abcdefghijk", .startSecond = 42, .quality = "large"};
  const QByteArray second = fetch(QUrl(server.origin().toString() + "/any/path?x=1"), nullptr, "POST");
  EXPECT_TRUE(second.contains("/embed/abcdefghijk?"));
  EXPECT_TRUE(second.contains("start=42&vq=large"));

  server.close();
  EXPECT_FALSE(server.isReady());
  EXPECT_TRUE(fetch(server.pageAddress()).isEmpty()) << "closed: nothing answers";
}

}  // namespace
