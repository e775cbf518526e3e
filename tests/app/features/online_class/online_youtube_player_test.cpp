// The online players over a recording web view: what they load, store, send and show.
#include "features/online_class/presentation/fullscreen_online.h"
#include "features/online_class/presentation/online_player_panels.h"
#include "features/online_class/presentation/online_youtube_player.h"
#include "features/online_class/presentation/player_control_bar.h"
#include "features/online_class/presentation/player_settings_sheet.h"
#include "app/features/web/fake_web_view.h"

#include "core/network/network_info.h"
#include "core/platform/app_plugins.h"
#include "core/remote/remote_controller.h"
#include "engine/plugin_registry.h"
#include "features/online_class/data/yt_position_store.h"
#include "features/online_class/domain/yt_player_page.h"
#include "features/whiteboard/presentation/digital_whiteboard.h"
#include "core/ui/ui_scale.h"
#include "support/app_test_device.h"
#include "support/test_util.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QSlider>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using lumora::test::FakeHtmlWebview;
using lumora::test::FakeWebView;

// Drives the embedded player and its full-screen view without a browser. The tests play the page's
// part: callFromPage() delivers its pos, state and ended reports, while the fake view records the
// addresses and scripts the player sends. What the player's server would give a browser is fetched
// over HTTP and searched for the embed address. Links are stored through the link service,
// positions are read back from the settings, and m_connectivity switches the network on and off. A
// test that needs a second player deletes the first before calling open() again.
constexpr const char* kVideoA = "https://youtu.be/aaaaaaaaaaa";
// The three links use the short, watch and embed forms, and each id is one letter repeated, so a
// check shows at once which link was loaded.
constexpr const char* kVideoB = "https://www.youtube.com/watch?v=bbbbbbbbbbb";
constexpr const char* kVideoC = "https://youtube.com/embed/ccccccccccc";

// Without a path the chapter has no folder, so its links can come from the link service only.
ChapterContent onlineChapter(const QString& chapterName, const QString& path = {}) {
  return ChapterContent{.className = "Class 6", .subject = "Science", .chapterName = chapterName, .chapterPath = path};
}

// Holds one player in a visible window. The counters go up when the player calls the matching
// callback, so a test can tell a move inside the chapter from a request to leave it.
class OnlinePlayerScreen : public lumora::test::AppTestDevice {
 protected:
  void SetUp() override {
    auto fake = std::make_unique<FakeHtmlWebview>();
    // Taken before the move, since the registry owns the fake from the next line on.
    m_webviews = fake.get();
    m_registry.registrarForPlugin("html_webview").addPlugin(std::move(fake));
    AppTestDevice::SetUp();
    m_window.resize(1100, 680);
    m_window.show();
  }
  void TearDown() override {
    // Many tests delete the player themselves. The QPointer is null then, and deleting null does
    // nothing.
    delete m_player;
    lumora::test::drainEvents();
    AppTestDevice::TearDown();
  }
  // The notifier is shared with the fixture, so a test can change the network state while a player
  // is open.
  std::vector<kit::Override> extraOverrides() override {
    return {appPluginsProvider.overrideWithValue(std::make_shared<AppPlugins>(&m_registry)),
            connectivityStreamProvider.overrideWithValue(m_connectivity)};
  }

  void saveLink(const QString& chapterId, int part, const QString& url) {
    read(onlineClassLinkServiceProvider).setLink(chapterId, part, url);
  }

  // Only points m_player at the new player; an earlier one is not deleted here. Events are drained
  // so that work the player has put off is done before the test looks at it.
  OnlineYoutubePlayer* open(std::optional<ChapterContent> chapter) {
    m_player = new OnlineYoutubePlayer(*container, std::move(chapter),
                                       {.onNextChapter = [this] { ++m_nextChapter; },
                                        .onPreviousChapter = [this] { ++m_previousChapter; },
                                        .onOfflineClass = [this] { ++m_offline; },
                                        .onEbook = [this] { ++m_ebook; }},
                                       &m_window);
    m_player->resize(m_window.size());
    m_player->show();
    lumora::test::drainEvents();
    return m_player;
  }
  // Gives null when the player has no web view, as under the offline panel. The player itself must
  // exist.
  FakeWebView* view() const { return dynamic_cast<FakeWebView*>(m_player->webView()); }

  // The page the player's server answers with now.
  static QString fetchPage(const QUrl& address) {
    QNetworkAccessManager manager;
    QNetworkReply* reply = manager.get(QNetworkRequest(address));
    lumora::test::spinUntil([reply] { return reply->isFinished(); }, 5000);
    const QString page = QString::fromUtf8(reply->readAll());
    reply->deleteLater();
    return page;
  }

  engine::PluginRegistry m_registry;
  FakeHtmlWebview* m_webviews = nullptr;
  // Starts without a value, which the player treats as online.
  std::shared_ptr<kit::AsyncNotifier<bool>> m_connectivity = std::make_shared<kit::AsyncNotifier<bool>>();
  QWidget m_window;
  QPointer<OnlineYoutubePlayer> m_player;
  int m_nextChapter = 0;
  int m_previousChapter = 0;
  int m_offline = 0;
  int m_ebook = 0;
};

// Seconds are rounded to the nearest whole one before they are split, so 59.6 becomes 60 and shows
// as "01:00". Minutes run past an hour: 3725 is 62 times 60 plus 5, "62:05". Negative, NaN and
// infinite values show as "00:00".
TEST(OnlinePlayerTime, MinutesAndSecondsWithoutACapOnTheMinutes) {
  const struct {
    double seconds;
    const char* text;
  } cases[] = {{0, "00:00"}, {59.4, "00:59"}, {59.6, "01:00"}, {3725, "62:05"}, {-4, "00:00"},
               {std::nan(""), "00:00"}, {std::numeric_limits<double>::infinity(), "00:00"}};
  for (const auto& c : cases) EXPECT_EQ(fmtTime(c.seconds), c.text) << c.seconds;
  // The slider's maximum is at least 1, even while the duration is still 0. A broken second is
  // rounded up, 90.2 to 91, so the end of the video stays within reach.
  EXPECT_EQ(PlayerControlBar::sliderMaximum(0), 1);
  EXPECT_EQ(PlayerControlBar::sliderMaximum(90.2), 91);
}

// The saved parts 1, 2 and 5 become places 0, 1 and 2 in the list. Positions are stored under the
// place, not under the part's number.
TEST_F(OnlinePlayerScreen, SavedPartsPlayInOrderAndEachStoresItsPositionUnderItsPlaceInTheList) {
  const ChapterContent chapter = onlineChapter("Chapter 3");
  saveLink(chapter.id(), 1, kVideoA);
  saveLink(chapter.id(), 2, kVideoB);
  saveLink(chapter.id(), 5, kVideoC);
  open(chapter);
  ASSERT_EQ(m_player->shown(), OnlineYoutubePlayer::Shown::player);
  EXPECT_EQ(m_player->links().size(), 3);
  EXPECT_EQ(m_player->videoId(), "aaaaaaaaaaa");
  ASSERT_NE(view(), nullptr);
  EXPECT_EQ(view()->loads.value(0), m_player->pageAddress().toString());
  EXPECT_TRUE(m_player->partPicker()->isVisible());

  // Place 2 holds the link saved as part 5, and its key ends in "_p2".
  m_player->loadPart(2);
  EXPECT_EQ(m_player->videoId(), "ccccccccccc");
  EXPECT_EQ(m_player->positionKey(), "yt_pos_Class 6/Science/Chapter 3_p2");
  EXPECT_EQ(view()->loads.size(), 2) << "the same web view loads the new part";
  // The report carries the second and the duration. 42 is stored and shown as "00:42", and 300 is
  // shown as "05:00".
  view()->callFromPage("pos", {42, 300});
  EXPECT_EQ(settings().get("yt_pos_Class 6/Science/Chapter 3_p2").toInt(), 42);
  EXPECT_EQ(m_player->controlBar()->positionText(), "00:42");
  EXPECT_EQ(m_player->controlBar()->durationText(), "05:00");
  // The server answers for the part that is loaded now, not for the one the player was opened
  // with.
  EXPECT_TRUE(fetchPage(m_player->pageAddress()).contains("/embed/ccccccccccc?"));
  // A text where the second should be is no report at all.
  view()->callFromPage("pos", {"12", 300});
  EXPECT_EQ(settings().get("yt_pos_Class 6/Science/Chapter 3_p2").toInt(), 42);
}

TEST_F(OnlinePlayerScreen, WithoutSavedLinksTheChapterFolderNamesOneVideo) {
  const QString root = lumora::test::freshDir("online-folder");
  const auto write = [](const QString& path, const QByteArray& text) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
  };
  const QString onlineOnly = root + "/a";
  const QString emptyFirst = root + "/b";
  QDir().mkpath(onlineOnly);
  QDir().mkpath(emptyFirst);
  // The blanks and the line end around the link must not become part of it.
  write(onlineOnly + "/online.txt", QByteArray("  ") + kVideoB + "\n");
  // A file with nothing but white space does not end the search: the link is taken from link.txt
  // in the same folder.
  write(emptyFirst + "/youtube.txt", " \n");
  write(emptyFirst + "/link.txt", kVideoC);
  EXPECT_EQ(OnlineYoutubePlayer::readFolderLink(onlineOnly), QString(kVideoB));
  EXPECT_EQ(OnlineYoutubePlayer::readFolderLink(emptyFirst), QString(kVideoC));
  EXPECT_EQ(OnlineYoutubePlayer::readFolderLink(root + "/missing"), std::nullopt);

  // A link-only chapter has no folder; the file names alone must not be read from where we stand.
  write(root + "/youtube.txt", kVideoA);
  const QString before = QDir::currentPath();
  // With root as the current folder, a lookup by bare file name would find the youtube.txt just
  // written there. Only then do the empty results below prove anything.
  QDir::setCurrent(root);
  EXPECT_EQ(OnlineYoutubePlayer::readFolderLink(""), std::nullopt);
  open(onlineChapter("Chapter 8"));
  // Put back before the checks, so that a failing one cannot leave later tests in the wrong
  // folder.
  QDir::setCurrent(before);
  EXPECT_EQ(m_player->shown(), OnlineYoutubePlayer::Shown::noLink);
  // open() replaces the pointer without deleting, so this player has to go first.
  delete m_player;

  open(onlineChapter("Chapter 4", onlineOnly));
  EXPECT_EQ(m_player->shown(), OnlineYoutubePlayer::Shown::player);
  EXPECT_EQ(m_player->links(), QStringList{kVideoB});
  EXPECT_FALSE(m_player->partPicker()->isVisible()) << "one part needs no picker";
}

TEST_F(OnlinePlayerScreen, NextAndPreviousLeaveTheChapterOnlyAtItsEndsAndAnEndedPartStartsAfreshNextTime) {
  const ChapterContent chapter = onlineChapter("Chapter 3");
  saveLink(chapter.id(), 1, kVideoA);
  saveLink(chapter.id(), 2, kVideoB);
  open(chapter);
  // At the first part previous() asks for the chapter before through the callback, and the player
  // itself stays where it is.
  m_player->previous();
  EXPECT_EQ(m_previousChapter, 1);
  EXPECT_EQ(m_player->partIndex(), 0);
  m_player->next();
  EXPECT_EQ(m_player->partIndex(), 1);
  EXPECT_EQ(m_nextChapter, 0);
  // Now at the last part, the same call that moved from part to part asks for the next chapter.
  m_player->next();
  EXPECT_EQ(m_nextChapter, 1);

  // The first part ends: 0 is stored for it and the next part follows.
  m_player->loadPart(0);
  // Stores 95 first. A missing setting would read as 0 too, so without this the check below could
  // not show that the end of the part wrote the 0.
  view()->callFromPage("pos", {95, 95});
  view()->callFromPage("ended");
  EXPECT_EQ(settings().get(YtPositionStore::key(chapter.id(), 0)).toInt(), 0);
  EXPECT_EQ(m_player->partIndex(), 1);
  // The last part ends: nothing moves on.
  view()->callFromPage("ended");
  EXPECT_EQ(m_player->partIndex(), 1);
  EXPECT_EQ(m_nextChapter, 1);
  EXPECT_EQ(m_previousChapter, 1);

  // The remote works the same keys while the player lives, and reaches it no more once it is gone.
  EXPECT_TRUE(RemoteController::instance().dispatch(RemoteAction::previous));
  EXPECT_EQ(m_player->partIndex(), 0);
  // A false result means that nobody took the key, so the surrounding page can use it.
  EXPECT_FALSE(RemoteController::instance().dispatch(RemoteAction::back)) << "back is left to the page";
  delete m_player;
  // A deleted player must be out of the controller's reach; the unchanged counter shows that its
  // callback did not run either.
  EXPECT_FALSE(RemoteController::instance().dispatch(RemoteAction::nextChapter));
  EXPECT_EQ(m_nextChapter, 1);
}

TEST_F(OnlinePlayerScreen, OfflineShowsTheNoInternetPanelAndTheReturningNetworkRestartsAtTheFirstPart) {
  const ChapterContent chapter = onlineChapter("Chapter 3");
  saveLink(chapter.id(), 1, kVideoA);
  saveLink(chapter.id(), 2, kVideoB);
  // Stored with a fraction on purpose: the page is asked to start at the whole second 95, cut off
  // and not rounded to 96.
  settings().put(YtPositionStore::key(chapter.id(), 0), 95.7);
  open(chapter);
  EXPECT_EQ(m_player->shown(), OnlineYoutubePlayer::Shown::player) << "still checking counts as online";
  // Moves off the first part, so that the return to index 0 after the outage can be seen.
  m_player->loadPart(1);

  m_connectivity->setState(kit::AsyncValue<bool>::data(false));
  EXPECT_EQ(m_player->shown(), OnlineYoutubePlayer::Shown::offline);
  EXPECT_EQ(m_player->webView(), nullptr) << "the web view goes with the player layer";
  ASSERT_NE(m_player->panel()->findChild<QWidget*>("onlineNoInternet"), nullptr);
  // The panel's button runs the same onOfflineClass callback that the fixture counts.
  m_player->panel()->findChild<QAbstractButton*>("onlineOffline")->click();
  EXPECT_EQ(m_offline, 1);

  // The player layer is built anew, so view() has to be asked again; a pointer kept from before
  // the outage would be stale.
  m_connectivity->setState(kit::AsyncValue<bool>::data(true));
  lumora::test::drainEvents();
  EXPECT_EQ(m_player->shown(), OnlineYoutubePlayer::Shown::player);
  EXPECT_EQ(m_player->partIndex(), 0);
  ASSERT_NE(view(), nullptr);
  const QString page = fetchPage(m_player->pageAddress());
  EXPECT_TRUE(page.contains("/embed/aaaaaaaaaaa?")) << page.toStdString();
  // The character after the number is checked too, because "start=95" alone would also match 950.
  EXPECT_TRUE(page.contains("start=95&") || page.contains("start=95\"")) << page.toStdString();
}

TEST_F(OnlinePlayerScreen, OnlyAnotherQualityReloadsAndItStartsAtTheLastStoredSecond) {
  const ChapterContent chapter = onlineChapter("Chapter 3");
  saveLink(chapter.id(), 1, kVideoA);
  open(chapter);
  view()->callFromPage("pos", {37, 600});
  // Loads made while opening are left out by counting from here.
  const qsizetype loads = view()->loads.size();
  // "default" is the quality the player already has, so choosing it must not interrupt the video.
  m_player->applyQuality("default");
  EXPECT_EQ(view()->loads.size(), loads);
  // Another quality needs a new page. That page starts at 37, the second last reported, so the
  // viewer does not lose the place.
  m_player->applyQuality("hd720");
  ASSERT_EQ(view()->loads.size(), loads + 1);
  EXPECT_EQ(view()->loads.last(), m_player->pageAddress().toString());
  const QString page = fetchPage(m_player->pageAddress());
  EXPECT_TRUE(page.contains("start=37")) << page.toStdString();
  EXPECT_TRUE(page.contains("vq=hd720")) << page.toStdString();

  // The sheet starts from the player's values and reports each change at once.
  PlayerSettingsSheet* sheet = showPlayerSettings(
      m_player, [this](const QString& q) { m_player->applyQuality(q); }, [this](int v) { m_player->applyVolume(v); },
      m_player->quality(), m_player->volume());
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(sheet->highlightedQuality(), "hd720");
  // Volume goes to the running page as a script; unlike quality it needs no reload.
  sheet->volumeSlider()->setValue(35);
  EXPECT_EQ(m_player->volume(), 35);
  EXPECT_EQ(view()->scripts.last(), ytVolumeScript(35));
  EXPECT_TRUE(sheet->chooseQuality("medium"));
  EXPECT_EQ(m_player->quality(), "medium");
  EXPECT_EQ(sheet->highlightedQuality(), "medium");
  // A name that is not among the offered qualities is refused.
  EXPECT_FALSE(sheet->chooseQuality("hd4k"));
  delete sheet;
}

TEST_F(OnlinePlayerScreen, ADraggedSliderKeepsItsValueWhilePositionsArriveAndSeeksOnRelease) {
  const ChapterContent chapter = onlineChapter("Chapter 3");
  saveLink(chapter.id(), 1, kVideoA);
  open(chapter);
  view()->callFromPage("pos", {5, 600});
  // Starts a drag to 300. Until the release, reports from the page must not pull the slider back.
  m_player->seekPreview(300);
  view()->callFromPage("pos", {6, 600});
  EXPECT_EQ(m_player->position(), 300);
  EXPECT_EQ(m_player->controlBar()->positionText(), "05:00");
  EXPECT_EQ(m_player->controlBar()->slider()->value(), 300);
  // Only the display is held. The report of second 6 still reaches the settings, so the stored
  // place is the one really played, not the one under the finger.
  EXPECT_EQ(settings().get(YtPositionStore::key(chapter.id(), 0)).toInt(), 6) << "positions are still stored";
  // The release sends a whole second to the page, 300 for 300.4, and ends the hold: the next
  // report, 301, moves the display again.
  m_player->seekCommit(300.4);
  EXPECT_EQ(view()->scripts.last(), ytSeekScript(300));
  view()->callFromPage("pos", {301, 600});
  EXPECT_EQ(m_player->position(), 301);
}

TEST_F(OnlinePlayerScreen, ThePenPausesOverAStillFrameAndLeavesTheVideoPausedWithThePlayButton) {
  const ChapterContent chapter = onlineChapter("Chapter 3");
  saveLink(chapter.id(), 1, kVideoA);
  open(chapter);
  // State 1 from the page is what makes the player count as playing, so there is something for the
  // pen to pause.
  view()->callFromPage("state", {1});
  ASSERT_TRUE(m_player->isPlaying());
  m_player->togglePen();
  EXPECT_TRUE(m_player->isPenOn());
  EXPECT_FALSE(m_player->isPlaying());
  // The player shows itself as paused at once, without waiting for the page to confirm, and the
  // pause script is the last one sent.
  EXPECT_EQ(view()->scripts.last(), ytPauseScript());
  EXPECT_FALSE(m_player->frozenFrame().isNull());
  EXPECT_TRUE(m_player->whiteboard()->isVisible());
  EXPECT_TRUE(m_player->penOffButton()->isVisible());
  EXPECT_FALSE(view()->isVisible()) << "the web view lives on under the still frame";
  EXPECT_FALSE(m_player->controlBar()->isVisible());

  // Turning the pen off brings back the web view but does not resume the video. The big play
  // button appears and accepts clicks, so the viewer decides when to go on.
  m_player->togglePen();
  EXPECT_FALSE(m_player->isPenOn());
  EXPECT_FALSE(m_player->isPlaying());
  EXPECT_TRUE(m_player->bigPlayButton()->isVisible());
  EXPECT_FALSE(m_player->bigPlayButton()->testAttribute(Qt::WA_TransparentForMouseEvents));
  EXPECT_FALSE(m_player->whiteboard()->isVisible());
  EXPECT_TRUE(view()->isVisible());
}

TEST_F(OnlinePlayerScreen, PanelsSayWhyThereIsNothingToPlayAndOfferTheChaptersOtherMaterial) {
  // No chapter at all has its own state, apart from a chapter that merely has no link.
  open(std::nullopt);
  EXPECT_EQ(m_player->shown(), OnlineYoutubePlayer::Shown::noChapter);
  delete m_player;

  ChapterContent withVideo = onlineChapter("Chapter 5");
  // The chapter has a video file but no PDF. The panel therefore offers the video button, and a
  // search for the book button finds nothing.
  withVideo.videoParts = {"/videos/1.mp4"};
  open(withVideo);
  ASSERT_EQ(m_player->shown(), OnlineYoutubePlayer::Shown::noLink);
  auto* shell = qobject_cast<OnlineBrandedShell*>(m_player->panel());
  ASSERT_NE(shell, nullptr);
  EXPECT_EQ(shell->schoolName(), "Lumora");
  EXPECT_EQ(shell->chipTexts(), (QStringList{"Class 6", "Chapter 5", "Science"}));
  auto* video = shell->findChild<QAbstractButton*>("onlineNoLinkVideo");
  ASSERT_NE(video, nullptr);
  // The video button leads to the offline class, so it raises the same counter as the button on
  // the offline panel would.
  video->click();
  EXPECT_EQ(m_offline, 1);
  EXPECT_EQ(shell->findChild<QAbstractButton*>("onlineNoLinkBook"), nullptr);
  delete m_player;

  const ChapterContent bad = onlineChapter("Chapter 6");
  saveLink(bad.id(), 1, "not a video link");
  open(bad);
  // A saved link without a usable video id is told apart from a missing one, so the panel can give
  // the right reason.
  EXPECT_EQ(m_player->shown(), OnlineYoutubePlayer::Shown::badLink);
  // The saved link is replaced while the panel is showing. The retry button reads the links again,
  // so the chapter need not be reopened.
  saveLink(bad.id(), 1, kVideoA);
  m_player->panel()->findChild<QAbstractButton*>("onlineRetry")->click();
  lumora::test::drainEvents();
  EXPECT_EQ(m_player->shown(), OnlineYoutubePlayer::Shown::player);

  // The school texts: name, district and the product's name.
  School school;
  school.name = "Govt. School Rampur";
  school.district = "Sitapur";
  // The line under the name joins the district and the product's name with a dot; without a school
  // only the product's name is left.
  EXPECT_EQ(OnlineBrandedShell::nameFor(school), "Govt. School Rampur");
  EXPECT_EQ(OnlineBrandedShell::lineFor(school), "Sitapur · Lumora");
  EXPECT_EQ(OnlineBrandedShell::lineFor(std::nullopt), "Lumora");
  // Local files, inline data, scripts and relative names are refused as logo addresses, while a
  // full https address is accepted.
  for (const char* url : {"file:///etc/passwd", "data:image/png;base64,AAAA", "javascript:alert(1)", "logo.png"})
    EXPECT_FALSE(OnlineSchoolLogo::isFetchable(url)) << url;
  EXPECT_TRUE(OnlineSchoolLogo::isFetchable("https://example.org/logo.png"));
}

TEST_F(OnlinePlayerScreen, TheFullScreenViewWalksTheCandidatesAndTheRemotesBackClosesIt) {
  for (const char* name : {"Chapter 1", "Chapter 2", "Chapter 10"}) saveLink(onlineChapter(name).id(), 1, kVideoA);
  // Chapter 2 gets a second part, so next() has a step to make inside the chapter before it goes
  // on to another one.
  saveLink(onlineChapter("Chapter 2").id(), 2, kVideoB);
  // A chapter of another class. It must not turn up in the walk, which stays within Class 6
  // Science and ends at Chapter 10.
  saveLink("Class 7/Science/Chapter 1", 1, kVideoC);
  open(onlineChapter("Chapter 2"));
  m_player->play();
  m_player->openFullscreen();
  // The view deletes itself after closing; the QPointer turns null then and lets the test see it.
  QPointer<FullscreenOnline> full = m_player->fullscreenView();
  ASSERT_FALSE(full.isNull());
  EXPECT_FALSE(m_player->isPlaying()) << "the embedded player pauses under it";
  // The view covers the whole window, not just the area of the embedded player.
  EXPECT_EQ(full->geometry(), m_window.rect());
  EXPECT_EQ(full->links().size(), 2);
  EXPECT_EQ(full->titleText(), "Class 6 › Science › Chapter 2");

  // Part 1 to part 2, then on to Chapter 10 (numbers, not texts, order the chapters).
  full->next();
  EXPECT_EQ(full->partIndex(), 1);
  full->next();
  EXPECT_EQ(full->chapter().chapterName, "Chapter 10");
  EXPECT_EQ(full->partIndex(), 0);
  full->next();
  EXPECT_EQ(full->chapter().chapterName, "Chapter 10") << "the last candidate has nothing after it";
  // An ended part starts afresh next time here too.
  auto* fullView = dynamic_cast<FakeWebView*>(full->webView());
  ASSERT_NE(fullView, nullptr);
  // Stores 80 under Chapter 10 first, so the 0 found afterwards must come from the end of the
  // part.
  fullView->callFromPage("pos", {80, 80});
  fullView->callFromPage("ended");
  EXPECT_EQ(settings().get(YtPositionStore::key(onlineChapter("Chapter 10").id(), 0)).toInt(), 0);

  EXPECT_TRUE(RemoteController::instance().dispatch(RemoteAction::back));
  // Hidden as soon as the key is handled, while the object itself lives until the deferred
  // deletion is sent on the next line.
  EXPECT_TRUE(full->isHidden());
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(full.isNull());
  // The embedded player is as it was left: paused, at its first part, and no chapter callback has
  // run, because the full-screen view walks the chapters on its own.
  EXPECT_FALSE(m_player->isPlaying());
  EXPECT_EQ(m_player->partIndex(), 0);
  EXPECT_EQ(m_nextChapter, 0);
  EXPECT_FALSE(RemoteController::instance().dispatch(RemoteAction::back)) << "the view no longer hears keys";
}

TEST_F(OnlinePlayerScreen, AChapterNotAmongTheCandidatesMovesOnlyForward) {
  for (const char* name : {"Chapter 1", "Chapter 2"}) saveLink(onlineChapter(name).id(), 1, kVideoA);
  // A scanned chapter without saved links: the view says so, the remote still moves on.
  open(onlineChapter("Chapter 7", "/content/Class 6/Science/Chapter 7"));
  // Built directly and not through the player, with a chapter that is not among the two that have
  // links.
  auto* full = new FullscreenOnline(*container, onlineChapter("Chapter 7"), {}, &m_window);
  QPointer<FullscreenOnline> guard(full);
  full->show();
  EXPECT_EQ(full->error(), "no_link");
  ASSERT_NE(full->messageText(), nullptr);
  // Nothing lies before a chapter outside the list, so this leaves it in place.
  full->previous();
  EXPECT_EQ(full->chapter().chapterName, "Chapter 7");
  // Goes to Chapter 2, the second candidate and not the first, and the error is cleared because
  // that chapter has a link.
  full->next();
  EXPECT_EQ(full->chapter().chapterName, "Chapter 2");
  EXPECT_TRUE(full->error().isEmpty());
  delete full;
  // The embedded player is still open, yet nobody takes this key once the full-screen view is
  // deleted.
  EXPECT_FALSE(RemoteController::instance().dispatch(RemoteAction::exitFullscreen));
}

}  // namespace

namespace {

// Pictures of the player, the missing-link panel and the full-screen view, in both languages and
// both display modes (the recording web view draws nothing: the video area shows black).
TEST_F(OnlinePlayerScreen, Pictures) {
  // Without a folder for the pictures there would be nothing to look at, so the whole round is
  // skipped.
  if (lumora::test::screenshotDir().isEmpty()) GTEST_SKIP() << "LUMORA_SCREENS_DIR is not set";
  const ChapterContent chapter = onlineChapter("Chapter_3");
  saveLink(chapter.id(), 1, kVideoA);
  saveLink(chapter.id(), 2, kVideoB);
  // Has a video file and a book but no saved link, so the missing-link panel can offer both.
  ChapterContent noLink = onlineChapter("Chapter 9");
  noLink.videoParts = {"/videos/1.mp4"};
  noLink.pdf = "/books/9.pdf";
  struct Shot {
    bool hindi;
    bool board;
  };
  // Each pass sets language, mode and window size first and opens its players afterwards, so they
  // are built under those settings.
  for (const Shot shot : {Shot{true, false}, Shot{false, false}, Shot{true, true}, Shot{false, true}}) {
    AppLocale::setHindi(shot.hindi);
    if (shot.board) lumora::test::await(UiScale::setMode(UiDisplayMode::smartBoard));
    m_window.resize(shot.board ? QSize(1920, 1080) : QSize(1100, 680));
    const QString lang = QString(shot.hindi ? "hi" : "en") + (shot.board ? "_board" : "");
    open(chapter);
    // Gives the control bar something to show: 125 of 610 seconds is 02:05 of 10:10.
    view()->callFromPage("pos", {125, 610});
    view()->callFromPage("state", {2});
    lumora::test::drainEvents();
    EXPECT_FALSE(lumora::test::savePicture(m_window, "online_player_" + lang).isEmpty());
    m_player->togglePen();
    lumora::test::drainEvents();
    EXPECT_FALSE(lumora::test::savePicture(m_window, "online_player_pen_" + lang).isEmpty());
    // The pen is turned off before the full-screen view opens, so the picture starts from the
    // plain player.
    m_player->togglePen();
    m_player->openFullscreen();
    lumora::test::drainEvents();
    EXPECT_FALSE(lumora::test::savePicture(m_window, "online_fullscreen_" + lang).isEmpty());
    // Closes the full-screen view by the remote before the player that opened it is deleted.
    RemoteController::instance().dispatch(RemoteAction::back);
    delete m_player;
    lumora::test::drainEvents();
    open(noLink);
    lumora::test::drainEvents();
    EXPECT_FALSE(lumora::test::savePicture(m_window, "online_no_link_" + lang).isEmpty());
    delete m_player;
    // Set before open(), so the player comes up offline straight away although the chapter has
    // links.
    m_connectivity->setState(kit::AsyncValue<bool>::data(false));
    open(chapter);
    EXPECT_FALSE(lumora::test::savePicture(m_window, "online_no_internet_" + lang).isEmpty());
    delete m_player;
    // Back to online only after the player is deleted, so it does not restart, and the next pass
    // begins with a working network.
    m_connectivity->setState(kit::AsyncValue<bool>::data(true));
    if (shot.board) lumora::test::await(UiScale::setMode(UiDisplayMode::standard));
  }
  m_window.resize(1100, 680);
}

}  // namespace
