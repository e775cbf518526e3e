// The online class manager over the real link store, with a recording web view under its link player.
#include "app/features/web/fake_web_view.h"
#include "features/online_class/presentation/fullscreen_youtube.h"
#include "features/online_class/presentation/online_class_manager_page.h"

#include "core/l10n/app_locale.h"
#include "core/platform/app_plugins.h"
#include "core/remote/remote_controller.h"
#include "core/theme/app_tokens.h"
#include "core/ui/ui_scale.h"
#include "engine/plugin_registry.h"
#include "features/online_class/data/online_class_link_service.h"
#include "shared/widgets/app_snack_bar.h"
#include "shared/widgets/select_box.h"
#include "shared/widgets/text_field.h"
#include "support/app_test_device.h"
#include "support/test_util.h"
#include "support/window_util.h"

#include <QComboBox>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>

#include <gtest/gtest.h>

namespace {

using lumora::test::FakeHtmlWebview;
using lumora::test::FakeWebView;

// Checks how saved links are grouped by class, how the manager page edits and lists them, and how
// a listed row opens in the link player. The fixture puts a fake web view plugin into the registry
// before the base fixture starts, and keeps a pointer to it for the tests. Links go in through the
// same service the page uses, so a test can store them first, open the page and compare both sides
// afterwards. A page lives in m_window, which is replaced or reset to get rid of it.
OnlineClassLink linkOf(const QString& chapterId, int part = 1) {
  return OnlineClassLink{chapterId, part, "https://youtu.be/abcdefghijk"};
}

// The number in the class name decides first, so 9 comes before 10 although "10" is the smaller
// text, and "Class_7" is read as 7 while keeping its raw name. The three classes numbered 11 then
// go by text: Arts, Commerce, Science. A name with no number comes last, here "Arts", although it
// was listed first.
TEST(OnlineLinkGrouping, ClassesGoByTheirNumberThenByTextAndKeepTheListingsOrderInside) {
  const QList<OnlineClassLink> listed{linkOf("Arts/History/Chapter 1"),
                                      linkOf("Class 10/Maths/Chapter 1"),
                                      linkOf("Class 11 (Science)/Physics/Chapter 2", 1),
                                      linkOf("Class 11 (Science)/Physics/Chapter 2", 3),
                                      linkOf("Class 11 (Arts)/History/Chapter 1"),
                                      linkOf("Class 11 (Commerce)/Economics/Chapter 1"),
                                      linkOf("Class 9/Science/Chapter 1"),
                                      linkOf("Class_7/Hindi/Chapter 1")};
  QStringList classes;
  for (const OnlineLinkGroup& g : groupOnlineLinksByClass(listed)) classes << g.className;
  EXPECT_EQ(classes, (QStringList{"Class_7", "Class 9", "Class 10", "Class 11 (Arts)", "Class 11 (Commerce)",
                                  "Class 11 (Science)", "Arts"}));
  const QList<OnlineLinkGroup> groups = groupOnlineLinksByClass(listed);
  // Index 5 is "Class 11 (Science)". Its two links become one group and keep the listed order,
  // part 1 before part 3.
  ASSERT_EQ(groups.at(5).links.size(), 2);
  EXPECT_EQ(groups.at(5).links.at(0).part, 1);
  EXPECT_EQ(groups.at(5).links.at(1).part, 3);
}

class ManagerFixture : public lumora::test::AppTestDevice {
 protected:
  void SetUp() override {
    auto fake = std::make_unique<FakeHtmlWebview>();
    // The registry takes ownership of the fake below, so the plain pointer has to be taken before
    // the move. It is used to read how many web views were created.
    m_webviews = fake.get();
    m_registry.registrarForPlugin("html_webview").addPlugin(std::move(fake));
    AppTestDevice::SetUp();
  }
  void TearDown() override {
    // The page was built on the container, so its window goes first and the events it left behind
    // are run before the base fixture is taken down.
    m_window.reset();
    lumora::test::drainEvents();
    AppTestDevice::TearDown();
  }
  std::vector<kit::Override> extraOverrides() override {
    return {appPluginsProvider.overrideWithValue(std::make_shared<AppPlugins>(&m_registry))};
  }

  OnlineClassLinkService& links() { return read(onlineClassLinkServiceProvider); }

  // A second call replaces both m_page and m_window. Pointers to boxes or fields of the earlier
  // page must not be used after it.
  OnlineClassManagerPage* openPage(QSize size = {1280, 900}) {
    m_page = new OnlineClassManagerPage(*container);
    m_window = lumora::test::showInWindow(m_page, size.width(), size.height());
    lumora::test::drainEvents();
    return m_page;
  }
  // The order matters: choosing a chapter puts the part back to 1, so the part has to come last. A
  // failed ASSERT here only leaves this helper; the test that called it goes on.
  void choose(const QString& cls, const QString& subject, int chapter, int part) {
    ASSERT_TRUE(m_page->classBox()->choose(cls));
    ASSERT_TRUE(m_page->subjectBox()->choose(subject));
    ASSERT_TRUE(m_page->chapterBox()->choose(QString::number(chapter)));
    ASSERT_TRUE(m_page->partBox()->choose(QString::number(part)));
  }
  // With no message showing, this gives an empty text and snackColour() gives 0, so a missing
  // message fails a comparison instead of reading through a null pointer.
  QString snack() const {
    AppSnackBar* bar = AppSnackBar::current(m_page);
    return bar ? bar->text() : QString();
  }
  QRgb snackColour() const {
    AppSnackBar* bar = AppSnackBar::current(m_page);
    return bar ? bar->background().rgba() : 0;
  }

  engine::PluginRegistry m_registry;
  FakeHtmlWebview* m_webviews = nullptr;
  std::unique_ptr<QWidget> m_window;
  // Set by openPage() and of no use once m_window is reset. The tests never delete the page
  // themselves.
  OnlineClassManagerPage* m_page = nullptr;
};

class OnlineClassManagerScreen : public ManagerFixture {};

TEST_F(OnlineClassManagerScreen, AnotherChapterStartsAtPartOneAndShowsItsLink) {
  links().setLink("Class 6/Science/Chapter 2", 4, "https://youtu.be/partfour02");
  links().setLink("Class 6/Science/Chapter 7", 1, "https://youtu.be/chapter7p1");
  openPage();
  // Without a choice of class and subject there is no chapter id at all, not an empty one.
  EXPECT_EQ(m_page->chapterId(), std::nullopt);
  choose("Class 6", "Science", 2, 4);
  EXPECT_EQ(m_page->chapterId(), "Class 6/Science/Chapter 2");
  EXPECT_EQ(m_page->linkField()->text(), "https://youtu.be/partfour02");
  // The part box stood at 4. Had the part been kept, the field would be empty, because chapter 7
  // has a link for part 1 only.
  ASSERT_TRUE(m_page->chapterBox()->choose("7"));
  EXPECT_EQ(m_page->partNumber(), 1);
  EXPECT_EQ(m_page->partBox()->value(), "1");
  EXPECT_EQ(m_page->linkField()->text(), "https://youtu.be/chapter7p1");
  ASSERT_TRUE(m_page->partBox()->choose("2"));
  EXPECT_EQ(m_page->linkField()->text(), "") << "no link for that part yet";
  // A class chosen anew empties the field first, then shows what that class has.
  m_page->linkField()->setText("typed, not saved");
  // "Class 8" has no links, so the empty field shows that the unsaved text was dropped and not
  // carried over to another class.
  ASSERT_TRUE(m_page->classBox()->choose("Class 8"));
  EXPECT_EQ(m_page->linkField()->text(), "");
}

TEST_F(OnlineClassManagerScreen, SavingWantsAClassAndASubjectStoresTrimmedAndAnEmptyFieldRemoves) {
  openPage();
  m_page->linkField()->setText("https://youtu.be/abcdefghijk");
  m_page->save();
  EXPECT_EQ(snack(), "पहले Class / Subject चुनें");
  EXPECT_EQ(snackColour(), AppColors::warning);
  // A class alone is not enough: without a subject, save() gives the same warning and stores
  // nothing.
  ASSERT_TRUE(m_page->classBox()->choose("Class 11 (Science)"));
  // The text is typed again because choosing a class has just emptied the field.
  m_page->linkField()->setText("https://youtu.be/abcdefghijk");
  m_page->save();
  EXPECT_EQ(snack(), "पहले Class / Subject चुनें");
  EXPECT_TRUE(links().all().isEmpty()) << "nothing is stored";

  ASSERT_TRUE(m_page->subjectBox()->choose("Physics"));
  ASSERT_TRUE(m_page->chapterBox()->choose("4"));
  // The spaces around the link are dropped before it is stored, as the lookup by chapter id and
  // part below shows.
  m_page->linkField()->setText("   https://youtu.be/abcdefghijk  ");
  m_page->save();
  EXPECT_EQ(snack(), "लिंक सेव हो गया ✓");
  EXPECT_EQ(snackColour(), AppColors::success);
  EXPECT_EQ(links().getLink("Class 11 (Science)/Physics/Chapter 4", 1), "https://youtu.be/abcdefghijk");
  EXPECT_EQ(m_page->rowTitles(), QStringList{"Physics › Chapter 4  ·  Part 1"});

  AppLocale::setHindi(false);
  // Blanks alone trim down to an empty text, which save() takes as a wish to remove the link of
  // the chosen part. The message is then "Link removed", the row disappears and the widget for an
  // empty list takes its place.
  m_page->linkField()->setText("   ");
  m_page->save();
  EXPECT_EQ(snack(), "Link removed");
  EXPECT_TRUE(links().all().isEmpty());
  EXPECT_EQ(m_page->headingText(), "Saved links (0) — by class");
  EXPECT_TRUE(m_page->rowTitles().isEmpty());
  EXPECT_NE(m_page->findChild<QWidget*>("onlineLinksEmpty"), nullptr);
}

// Four links in three classes: the heading counts links, not groups. Underscores in stored ids are
// shown as spaces, so "Class_12/Social_Science" appears as "Class 12" and "Social Science".
TEST_F(OnlineClassManagerScreen, TheHeadingCountsTheRowsAndDeletingARowLeavesTheField) {
  links().setLink("Class 9/Science/Chapter 2", 4, "https://youtu.be/nine000002");
  links().setLink("Class 10/Maths/Chapter 1", 1, "https://youtu.be/ten0000001");
  links().setLink("Class 10/Maths/Chapter 1", 2, "<b>not bold</b>");
  links().setLink("Class_12/Social_Science/Chapter 3", 1, "https://youtu.be/twelve0001");
  openPage();
  EXPECT_EQ(m_page->headingText(), "सेव किए गए लिंक (4) — कक्षा अनुसार");
  EXPECT_EQ(m_page->rowTitles().size(), 4);
  EXPECT_EQ(m_page->groupTitles(), (QStringList{"Class 9", "Class 10", "Class 12"}));
  EXPECT_EQ(m_page->rowTitles(),
            (QStringList{"Science › Chapter 2  ·  Part 4", "Maths › Chapter 1  ·  Part 1", "Maths › Chapter 1  ·  Part 2",
                         "Social Science › Chapter 3  ·  Part 1"}));
  EXPECT_TRUE(m_page->rowLinks().contains("<b>not bold</b>")) << "shown as it was typed";

  // Puts the link that is about to be deleted into the field, so that the check after the deletion
  // means something.
  choose("Class 10", "Maths", 1, 2);
  EXPECT_EQ(m_page->linkField()->text(), "<b>not bold</b>");
  // Rows are numbered through all groups from 0, in the order shown. Row 0 is Class 9, rows 1 and
  // 2 are parts 1 and 2 of Class 10 Maths, so 2 deletes the link now in the field.
  m_page->deleteRow(2);
  lumora::test::drainEvents();
  EXPECT_EQ(m_page->headingText(), "सेव किए गए लिंक (3) — कक्षा अनुसार");
  EXPECT_EQ(m_page->rowTitles().size(), 3);
  EXPECT_EQ(links().getLink("Class 10/Maths/Chapter 1", 2), std::nullopt);
  EXPECT_EQ(m_page->linkField()->text(), "<b>not bold</b>") << "the field keeps what it showed";

  // The open page follows a change of language by itself; it is not opened again before the
  // heading is read.
  AppLocale::setHindi(false);
  lumora::test::drainEvents();
  EXPECT_EQ(m_page->headingText(), "Saved links (3) — by class");
}

TEST_F(OnlineClassManagerScreen, PicturesInBothLanguagesAndDisplayModes) {
  links().setLink("Class 6/Science/Chapter 2", 1, "https://youtu.be/abcdefghijk");
  links().setLink("Class 6/Science/Chapter 2", 2, "https://www.youtube.com/watch?v=bbbbbbbbbbb&list=PL12345");
  links().setLink("Class 11 (Science)/Physics/Chapter 4", 1, "https://youtu.be/ccccccccccc");
  // Four pictures, two languages in each of two display modes. Language and mode are set before
  // openPage(), so each page is built under them.
  for (const bool board : {false, true}) {
    for (const bool hindi : {true, false}) {
      AppLocale::setHindi(hindi);
      if (board) lumora::test::await(UiScale::setMode(UiDisplayMode::smartBoard));
      openPage(board ? QSize(1600, 1000) : QSize(1100, 900));
      choose("Class 6", "Science", 2, 2);
      lumora::test::drainEvents();
      EXPECT_FALSE(lumora::test::savePicture(*m_window, QStringLiteral("online_class_manager_%1_%2")
                                                            .arg(board ? "board" : "standard", hindi ? "hi" : "en"))
                       .isEmpty());
      // The page is gone before the mode returns to standard, and the next pass starts from
      // standard again.
      m_window.reset();
      lumora::test::await(UiScale::setMode(UiDisplayMode::standard));
    }
  }
}

class LinkPlayerScreen : public ManagerFixture {
 protected:
  // Row 0 is sure to be this link, because it is the only one stored. A second call in the same
  // test writes to the same chapter and part and so replaces the first link.
  FullscreenYoutube* play(const QString& link) {
    links().setLink("Class 6/Science/Chapter 1", 1, link);
    openPage();
    m_page->playRow(0);
    lumora::test::drainEvents();
    return m_page->linkPlayer();
  }
  // Gets a page over plain HTTP, without the web view. A refused connection or a wait of over five
  // seconds leaves an empty text, which is how a test can tell that the server is gone.
  static QString fetch(const QUrl& address) {
    QNetworkAccessManager manager;
    QNetworkReply* reply = manager.get(QNetworkRequest(address));
    lumora::test::spinUntil([reply] { return reply->isFinished(); }, 5000);
    const QString page = QString::fromUtf8(reply->readAll());
    reply->deleteLater();
    return page;
  }
};

TEST_F(LinkPlayerScreen, ABareIdPlaysFromItsOwnLoopbackPage) {
  FullscreenYoutube* player = play("  abcdefghijk ");
  ASSERT_NE(player, nullptr);
  EXPECT_EQ(player->videoId(), "abcdefghijk");
  ASSERT_TRUE(player->isReady());
  const QUrl address = player->pageAddress();
  EXPECT_EQ(address.host(), "127.0.0.1");
  EXPECT_EQ(address.path(), "/");
  auto* view = dynamic_cast<FakeWebView*>(player->webView());
  ASSERT_NE(view, nullptr);
  // Comparing the whole list shows that the view was asked to load exactly once, and for the
  // loopback page, not for the video site.
  EXPECT_EQ(view->loads, QStringList{address.toString()});
  EXPECT_FALSE(view->loadUrl(QUrl("https://www.youtube.com/"))) << "the page stays on its own origin";

  // Any path gets the same page: the site's player for the id, with its own full screen.
  const QString origin = "http://127.0.0.1:" + QString::number(address.port());
  for (const char* path : {"/", "/other?x=1"}) {
    const QString page = fetch(QUrl(origin + path));
    // The closing quote makes sure that the origin ends the embed address. Its port differs from
    // run to run, so the expected text is built from the player's own address.
    EXPECT_TRUE(page.contains("https://www.youtube.com/embed/abcdefghijk?autoplay=1&rel=0&modestbranding=1"
                              "&playsinline=1&fs=1&origin=" +
                              origin + "\""))
        << path;
    EXPECT_TRUE(page.contains("allow=\"autoplay; fullscreen; encrypted-media\" allowfullscreen")) << path;
    EXPECT_FALSE(page.contains("lumoraHostCall")) << "the plain page has no bridge";
  }
  EXPECT_FALSE(lumora::test::savePicture(*m_window, "online_link_player").isEmpty());

  // The remote's back leaves it, and its server with it.
  EXPECT_TRUE(RemoteController::instance().dispatch(RemoteAction::back));
  // The player is deleted through a deferred event. Sending those events here makes sure it is
  // gone before its pointer and its server are checked.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(m_page->linkPlayer(), nullptr);
  EXPECT_TRUE(fetch(QUrl(origin + "/")).isEmpty());
}

TEST_F(LinkPlayerScreen, ALinkWithoutAFullIdIsRefusedAndTheShortLinkWins) {
  // Ten characters, one short of a full id of eleven. The player still opens, but with a message
  // in place of a web view.
  FullscreenYoutube* bad = play("abcdefghij");
  ASSERT_NE(bad, nullptr);
  EXPECT_EQ(bad->videoId(), std::nullopt);
  EXPECT_FALSE(bad->isReady());
  EXPECT_EQ(bad->webView(), nullptr);
  ASSERT_NE(bad->message(), nullptr);
  EXPECT_EQ(static_cast<QLabel*>(bad->message())->text(), "YouTube लिंक सही नहीं है");
  // This has to be read before the second play() below, which opens a player with a valid id.
  EXPECT_EQ(m_webviews->created, 0);
  EXPECT_FALSE(lumora::test::savePicture(*m_window, "online_link_player_invalid").isEmpty());
  bad->close();
  lumora::test::drainEvents();
  m_window.reset();

  // The address carries two valid ids, one in its path and one as v in its query. The one in the
  // path is played.
  FullscreenYoutube* both = play("https://youtu.be/shortlink01?v=queryvalue1");
  ASSERT_NE(both, nullptr);
  EXPECT_EQ(both->videoId(), "shortlink01");
}

}  // namespace
