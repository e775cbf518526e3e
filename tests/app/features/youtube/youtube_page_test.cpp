// The video-site page over a recording web view and a recording URL launcher: what it loads, keeps
// as recent searches, shows in full screen and offers when the site cannot load.
#include "features/youtube/presentation/youtube_page.h"
#include "app/features/web/fake_web_view.h"

#include "core/config/deployment_settings.h"
#include "core/l10n/app_locale.h"
#include "core/platform/app_plugins.h"
#include "core/remote/remote_controller.h"
#include "core/ui/ui_scale.h"
#include "engine/plugin_registry.h"
#include "engine/plugins/url_launcher.h"
#include "features/youtube/data/youtube_recent_searches.h"
#include "features/youtube/domain/youtube_address.h"
#include "kit/box_store.h"
#include "shared/widgets/action_button.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/app_snack_bar.h"
#include "shared/widgets/text_field.h"
#include "support/app_test_device.h"
#include "support/test_util.h"
#include "support/window_util.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using lumora::test::FakeHtmlWebview;
using lumora::test::FakeWebView;

// Text is trimmed first. A link to the site is opened with https added if it names no scheme, an
// http link stays http, and the host is put in lower case. Everything else becomes a search,
// including site names behind schemes other than the web's.
TEST(YoutubeAddress, LinksToTheSiteOpenAsLinksAndEverythingElseIsSearched) {
  const DeploymentSettings site;
  const QString search = "https://www.youtube.com/results?search_query=";
  const struct {
    const char* typed;
    QString opened;
  } cases[] = {
      {"youtube.com/watch?v=x", "https://youtube.com/watch?v=x"},
      {"  https://www.youtube.com/watch?v=abcdefghijk&t=5  ", "https://www.youtube.com/watch?v=abcdefghijk&t=5"},
      {"youtu.be/abcdefghijk", "https://youtu.be/abcdefghijk"},
      {"http://m.YouTube.com/feed", "http://m.youtube.com/feed"},
      // Only the web's schemes are loaded: another one is a search for the text.
      {"ftp://youtube.com/x", search + "ftp%3A%2F%2Fyoutube.com%2Fx"},
      {"javascript://youtube.com/%0Aalert(1)", search + "javascript%3A%2F%2Fyoutube.com%2F%250Aalert%281%29"},
      {"file:///home/youtube.com", search + "file%3A%2F%2F%2Fhome%2Fyoutube.com"},
      {"Class 8 Science", search + "Class+8+Science"},
      {"सौर मंडल", search + "%E0%A4%B8%E0%A5%8C%E0%A4%B0+%E0%A4%AE%E0%A4%82%E0%A4%A1%E0%A4%B2"},
      {"a+b & c", search + "a%2Bb+%26+c"},
  };
  // In a search a space becomes a plus, so a typed plus has to become %2B: "a+b & c" turns into
  // a%2Bb+%26+c. A typed percent sign is escaped too, which makes %0A into %250A and keeps it
  // plain text.
  for (const auto& c : cases) {
    const std::optional<QUrl> url = youtubeAddressFor(QString::fromUtf8(c.typed), site);
    ASSERT_TRUE(url.has_value()) << c.typed;
    // Compared fully encoded, because the default text form of a QUrl shows some escapes decoded
    // and would hide differences.
    EXPECT_EQ(url->toString(QUrl::FullyEncoded), c.opened) << c.typed;
  }
  // Blank input gives no address at all rather than a search for nothing, so callers have to check
  // the result before using it.
  EXPECT_EQ(youtubeAddressFor("   ", site), std::nullopt);
  EXPECT_EQ(youtubeAddressFor("", site), std::nullopt);
}

// The setting must carry a web scheme, otherwise the built-in home is used. A trailing slash is
// removed, so adding /results does not give a double slash.
TEST(YoutubeAddress, TheHomeSettingIsUsedOnlyWhenItIsAWebAddress) {
  DeploymentSettings site;
  EXPECT_EQ(youtubeHomeAddress(site), "https://www.youtube.com");
  site.videoSiteHome = "http://127.0.0.1:8080/";
  EXPECT_EQ(youtubeHomeAddress(site), "http://127.0.0.1:8080");
  EXPECT_EQ(youtubeSearchAddress(site, "a b").toString(), "http://127.0.0.1:8080/results?search_query=a+b");
  // The bare host is refused here although the search field accepts links without a scheme: the
  // two follow different rules.
  for (const char* bad : {"javascript:alert(1)", "file:///etc", "", "www.youtube.com"}) {
    site.videoSiteHome = bad;
    EXPECT_EQ(youtubeHomeAddress(site), "https://www.youtube.com") << bad;
  }
}

class YoutubeRecent : public lumora::test::AppTestDevice {};

// Recording a text again moves it to the front instead of adding a copy, so a, b, a gives a, b.
// Twelve more entries then push both out, leaving q12 down to q1.
TEST_F(YoutubeRecent, NewestFirstWithoutCopiesAndAtMostTwelve) {
  EXPECT_TRUE(YoutubeRecentSearches::list().isEmpty());
  YoutubeRecentSearches::record("a");
  YoutubeRecentSearches::record("b");
  YoutubeRecentSearches::record("a");
  EXPECT_EQ(YoutubeRecentSearches::list(), (QStringList{"a", "b"}));
  for (int i = 1; i <= 12; ++i) YoutubeRecentSearches::record("q" + QString::number(i));
  const QStringList recent = YoutubeRecentSearches::list();
  ASSERT_EQ(recent.size(), 12);
  EXPECT_EQ(recent.first(), "q12");
  EXPECT_EQ(recent.last(), "q1");
  EXPECT_FALSE(recent.contains("a"));
  // Stored as JSON text; anything else stored there reads as no recent searches.
  EXPECT_EQ(kit::BoxStore::instance().box("settings").get("youtube_recent").typeId(), QMetaType::QString);
  // Covers text that is not JSON, JSON that is no list, a list with a number in it and a value
  // that is no text. One wrong entry empties the whole list: the "a" beside the 2 is not kept.
  for (const QVariant& stored : {QVariant("not json"), QVariant("{\"a\":1}"), QVariant("[\"a\",2]"), QVariant(7)}) {
    kit::BoxStore::instance().box("settings").put("youtube_recent", stored);
    EXPECT_TRUE(YoutubeRecentSearches::list().isEmpty()) << stored.toString().toStdString();
  }
  // The number 7 is still stored at this point, so recording must replace an unreadable value
  // instead of failing on it.
  YoutubeRecentSearches::record("fresh");
  EXPECT_EQ(YoutubeRecentSearches::list(), QStringList{"fresh"});
}

// Records what it would open.
class RecordingUrlLauncher final : public engine::UrlLauncher {
 public:
  bool canLaunch(const QUrl&) const override { return true; }
  // Keeps the address whatever the answer is, so a test can see the attempt as well as the
  // outcome.
  bool launch(const QUrl& url) override {
    launched << url;
    return answer;
  }
  QList<QUrl> launched;
  bool answer = true;
};

// Runs the page against a fake web view and a recording launcher. The registry owns both plugins;
// the raw pointers beside it only look at them and stay valid as long as the registry holds them.
class YouTubePageScreen : public lumora::test::AppTestDevice {
 protected:
  // Both plugins are registered before the base class sets up, so whatever asks for plugins from
  // then on finds them.
  void SetUp() override {
    auto webviews = std::make_unique<FakeHtmlWebview>();
    // Taken before the move below, which leaves the unique pointer empty.
    m_webviews = webviews.get();
    m_registry.registrarForPlugin("html_webview").addPlugin(std::move(webviews));
    auto launcher = std::make_unique<RecordingUrlLauncher>();
    m_launcher = launcher.get();
    m_registry.registrarForPlugin("url_launcher").addPlugin(std::move(launcher));
    AppTestDevice::SetUp();
  }
  // The page was built from the container, so its window goes and pending events run before the
  // base class tears down.
  void TearDown() override {
    m_window.reset();
    lumora::test::drainEvents();
    AppTestDevice::TearDown();
  }
  std::vector<kit::Override> extraOverrides() override {
    // The app gets a pointer to the fixture's own registry. As a member it lives until the fixture
    // is destroyed, which is after TearDown.
    return {appPluginsProvider.overrideWithValue(std::make_shared<AppPlugins>(&m_registry))};
  }

  // A second call replaces the window and the page pointer, so pointers into an earlier page must
  // not be kept across it.
  YouTubePage* openPage(QSize size = {1280, 800}) {
    m_page = new YouTubePage(*container);
    m_window = lumora::test::showInWindow(m_page, size.width(), size.height());
    lumora::test::drainEvents();
    return m_page;
  }
  FakeWebView* view() const { return m_webviews->last; }
  // Searches inside the current page only and returns null for an unknown name. Tests cast some
  // results to buttons without a check, so those names must belong to buttons.
  QWidget* named(const char* name) const { return m_page->findChild<QWidget*>(name); }
  // Sets the text and presses Return, so the input takes the same way as a user's and not a direct
  // call to open().
  void submit(const QString& text) {
    m_page->searchField()->edit()->setText(text);
    QTest::keyClick(m_page->searchField()->edit(), Qt::Key_Return);
  }

  engine::PluginRegistry m_registry;
  FakeHtmlWebview* m_webviews = nullptr;
  RecordingUrlLauncher* m_launcher = nullptr;
  std::unique_ptr<QWidget> m_window;
  YouTubePage* m_page = nullptr;
};

// The home address is loaded on opening but is not a recent search. The blank submit adds neither
// a load nor a chip.
TEST_F(YouTubePageScreen, StartsAtHomeAndOpensSearchesAndLinksFromTheField) {
  openPage();
  ASSERT_NE(view(), nullptr);
  EXPECT_EQ(view()->loads, QStringList{"https://www.youtube.com"});
  submit("Class 8 Science");
  submit("youtube.com/watch?v=x");
  submit("https://youtu.be/abcdefghijk");
  submit("   ");
  EXPECT_EQ(view()->loads, (QStringList{"https://www.youtube.com",
                                        "https://www.youtube.com/results?search_query=Class+8+Science",
                                        "https://youtube.com/watch?v=x", "https://youtu.be/abcdefghijk"}));
  // The chips keep the text as it was typed, not the address made from it: "youtube.com/watch?v=x"
  // stays without the https that was loaded.
  EXPECT_EQ(m_page->recentChipTexts(),
            (QStringList{"https://youtu.be/abcdefghijk", "youtube.com/watch?v=x", "Class 8 Science"}));

  // The home button opens the home address, which then is a recent entry too.
  QTest::mouseClick(static_cast<QAbstractButton*>(named("youtubeHome")), Qt::LeftButton);
  EXPECT_EQ(view()->loads.last(), "https://www.youtube.com");
  EXPECT_EQ(m_page->recentChipTexts().first(), "https://www.youtube.com");
}

TEST_F(YouTubePageScreen, ChipsSearchTheirEnglishTextAndTheStripShowsSixRecentSearches) {
  AppLocale::setHindi(true);
  openPage();
  QList<QAbstractButton*> topics;
  for (auto* b : m_page->findChildren<QAbstractButton*>("youtubeTopic")) topics << b;
  ASSERT_EQ(topics.size(), 6);
  EXPECT_EQ(topics.first()->text(), "कक्षा 8 विज्ञान");
  // The label is Hindi, but the search uses the English text, so a topic gives the same results in
  // either language.
  QTest::mouseClick(topics.first(), Qt::LeftButton);
  EXPECT_EQ(view()->loads.last(), "https://www.youtube.com/results?search_query=Class+8+Science");

  // Thirteen topics are one more than the stored list holds, so topic 1 falls out. The strip shows
  // only the newest six, 13 down to 8, while twelve stay stored.
  for (int i = 1; i <= 13; ++i) m_page->open("topic " + QString::number(i));
  const QStringList shown = m_page->recentChipTexts();
  EXPECT_EQ(shown, (QStringList{"topic 13", "topic 12", "topic 11", "topic 10", "topic 9", "topic 8"}));
  EXPECT_EQ(YoutubeRecentSearches::list().size(), 12);
  EXPECT_FALSE(YoutubeRecentSearches::list().contains("topic 1")) << "the oldest is dropped";

  // A recent chip opens its text again and moves it to the front.
  for (auto* b : m_page->findChildren<QAbstractButton*>("youtubeRecent")) {
    if (b->text() != "topic 9") continue;
    QTest::mouseClick(b, Qt::LeftButton);
    // The click changes the recent searches, and the chips in this loop were looked up before it.
    // Stopping here avoids touching chips that may have been replaced.
    break;
  }
  lumora::test::drainEvents();
  EXPECT_EQ(view()->loads.last(), "https://www.youtube.com/results?search_query=topic+9");
  EXPECT_EQ(m_page->recentChipTexts().first(), "topic 9");
  // The page stays open while the language changes, so its labels have to follow without building
  // the page again.
  AppLocale::setHindi(false);
  lumora::test::drainEvents();
  EXPECT_EQ(m_page->findChild<QAbstractButton*>("youtubeTopic")->text(), "Class 8 Science");
}

TEST_F(YouTubePageScreen, ShowsLoadingAndTheViewsBackAndReloads) {
  openPage();
  // The home load has already been requested, yet no progress shows: the page follows the view's
  // signals, not its own requests.
  EXPECT_FALSE(named("youtubeProgress")->isVisible());
  EXPECT_FALSE(named("youtubeBack")->isVisible());
  emit view()->loadStarted();
  EXPECT_TRUE(m_page->isLoading());
  EXPECT_TRUE(named("youtubeProgress")->isVisible());
  // Gives the view a second address, which is what makes going back possible and brings up the
  // back button.
  m_page->open("Solar system");
  emit view()->loadFinished(true);
  EXPECT_FALSE(m_page->isLoading());
  EXPECT_FALSE(named("youtubeProgress")->isVisible());
  ASSERT_TRUE(m_page->canGoBack());
  ASSERT_TRUE(named("youtubeBack")->isVisible());
  QTest::mouseClick(static_cast<QAbstractButton*>(named("youtubeBack")), Qt::LeftButton);
  // Back goes through the view's own history, from the search to the home it started with.
  EXPECT_EQ(view()->url().toString(), "https://www.youtube.com");
  QTest::mouseClick(static_cast<QAbstractButton*>(named("youtubeReload")), Qt::LeftButton);
  EXPECT_EQ(view()->reloads, 1);
}

TEST_F(YouTubePageScreen, BackInFullScreenLeavesFullScreenAndKeepsThePage) {
  openPage();
  QTest::mouseClick(static_cast<QAbstractButton*>(named("youtubeFullscreen")), Qt::LeftButton);
  ASSERT_TRUE(m_page->isFullScreen());
  EXPECT_FALSE(named("youtubeBar")->isVisible());
  EXPECT_TRUE(named("youtubeLeaveFullscreen")->isVisible());
  EXPECT_FALSE(lumora::test::savePicture(*m_window, "youtube_page_fullscreen").isEmpty());

  // The remote's back, then the mouse's back button.
  EXPECT_TRUE(RemoteController::instance().dispatch(RemoteAction::back));
  EXPECT_FALSE(m_page->isFullScreen());
  EXPECT_TRUE(named("youtubeBar")->isVisible());
  // The answer says whether the page used the key. With false, the remote's back stays free for
  // whatever else handles it.
  EXPECT_FALSE(RemoteController::instance().dispatch(RemoteAction::back)) << "outside full screen back is not ours";

  m_page->setFullScreen(true);
  QTest::mouseClick(named("youtubeViewArea"), Qt::BackButton);
  EXPECT_FALSE(m_page->isFullScreen());
  // The same press must not also close the page: it is used up by leaving full screen.
  EXPECT_TRUE(m_page->isVisible());

  // The page's own full screen (its video's button) takes the page with it, both ways; leaving
  // through the round button ends the page's full screen too.
  view()->pageFullScreen(true);
  EXPECT_TRUE(m_page->isFullScreen());
  view()->pageFullScreen(false);
  EXPECT_FALSE(m_page->isFullScreen());
  view()->pageFullScreen(true);
  QTest::mouseClick(static_cast<QAbstractButton*>(named("youtubeLeaveFullscreen")), Qt::LeftButton);
  EXPECT_FALSE(m_page->isFullScreen());
  // The button has to tell the view as well. Otherwise the site would go on believing it is in
  // full screen after the page has left it.
  EXPECT_FALSE(view()->fullScreen);
}

TEST_F(YouTubePageScreen, AMainFrameErrorShowsTheFallbackWhoseButtonOpensTheBrowser) {
  openPage();
  emit view()->loadFinished(true);
  // A load that succeeds changes nothing, so it is the false below, not the end of loading as
  // such, that brings up the fallback.
  EXPECT_FALSE(m_page->hasFailed());
  emit view()->loadFinished(false);
  ASSERT_TRUE(m_page->hasFailed());
  lumora::test::drainEvents();
  ASSERT_NE(named("youtubeFallback"), nullptr);
  EXPECT_TRUE(named("youtubeFallback")->isVisible());
  // The failed page lets go of its web view, so the test does not use view() from here on.
  EXPECT_EQ(m_page->webView(), nullptr);
  EXPECT_TRUE(m_launcher->launched.isEmpty()) << "nothing opens without the button";
  EXPECT_FALSE(lumora::test::savePicture(*m_window, "youtube_page_fallback_hi").isEmpty());

  auto* button = m_page->findChild<AppButton*>("youtubeOpenInBrowser");
  ASSERT_NE(button, nullptr);
  // The click goes to the button inside AppButton, not to the widget around it.
  QTest::mouseClick(button->button(), Qt::LeftButton);
  ASSERT_EQ(m_launcher->launched.size(), 1);
  EXPECT_EQ(m_launcher->launched.first().toString(), "https://www.youtube.com");
  // Full screen is there for the web view, and a failed page has none, so the request is ignored.
  m_page->setFullScreen(true);
  EXPECT_FALSE(m_page->isFullScreen()) << "the fallback stays";
}

TEST_F(YouTubePageScreen, PicturesInBothLanguagesAndDisplayModes) {
  // Recorded before the page opens, so the pictures show the strip of recent searches filled.
  YoutubeRecentSearches::record("Photosynthesis");
  YoutubeRecentSearches::record("कक्षा 10 गणित");
  for (const bool board : {false, true}) {
    for (const bool hindi : {true, false}) {
      AppLocale::setHindi(hindi);
      // Changing the mode is asynchronous, so the test waits for it before it builds the page.
      if (board) lumora::test::await(UiScale::setMode(UiDisplayMode::smartBoard));
      openPage(board ? QSize(1600, 1000) : QSize(1100, 760));
      // Leaves the page in the middle of loading, so that the progress bar is in the picture.
      emit view()->loadStarted();
      emit view()->progressChanged(40);
      lumora::test::drainEvents();
      EXPECT_FALSE(lumora::test::savePicture(*m_window, QStringLiteral("youtube_page_%1_%2")
                                                            .arg(board ? "board" : "standard", hindi ? "hi" : "en"))
                       .isEmpty());
      // The window goes before the mode is set back, so no open page is caught in the change. The
      // reset runs in every round, which leaves the standard mode for the tests that follow.
      m_window.reset();
      lumora::test::await(UiScale::setMode(UiDisplayMode::standard));
    }
  }
}

// Overrides no plugins, so the page finds neither a web view nor a URL launcher.
class YouTubePageWithoutPlugins : public lumora::test::AppTestDevice {};

TEST_F(YouTubePageWithoutPlugins, ShowsTheFallbackAtOnceAndSaysWhenNoBrowserOpens) {
  AppLocale::setHindi(false);
  auto* page = new YouTubePage(*container);
  auto window = lumora::test::showInWindow(page, 1024, 700);
  lumora::test::drainEvents();
  // No load has to fail first: without a web view the page opens straight in its failed state.
  EXPECT_TRUE(page->hasFailed());
  EXPECT_EQ(page->webView(), nullptr);
  EXPECT_FALSE(lumora::test::savePicture(*window, "youtube_page_fallback_en").isEmpty());
  // Called directly instead of through the button. With no launcher to open the address, the user
  // has to be told, and the text is checked in the English chosen above.
  page->openExternally();
  ASSERT_NE(AppSnackBar::current(page), nullptr);
  EXPECT_EQ(AppSnackBar::current(page)->text(), "The browser could not be opened.");
}

}  // namespace
