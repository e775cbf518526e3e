/*
 * Drives the web page widget with a fake web view, so that loads, scripts, history and progress
 * can be set and read without a browser engine. The fixture puts the fake into a plugin registry,
 * and openInAppWeb finds it through the container's overrides. The tests then send signals from
 * the view and look at the page, or act on the page and look at what the view recorded. The
 * address opened last is static state of the page class and outlives each page, so a test that
 * depends on it opens its own first address.
 */
#include "features/web/presentation/in_app_web_page.h"
#include "app/features/web/fake_web_view.h"

#include "core/config/deployment_settings.h"
#include "core/platform/app_plugins.h"
#include "core/remote/remote_controller.h"
#include "engine/plugin_registry.h"
#include "kit/provider.h"
#include "support/test_util.h"

#include <QPointer>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

using lumora::test::FakeHtmlWebview;

class InAppWebPageTest : public ::testing::Test {
 protected:
  // The raw pointer is taken before the registry becomes the owner of the fake, and it stays good
  // for as long as m_registry lives.
  InAppWebPageTest() {
    auto fake = std::make_unique<FakeHtmlWebview>();
    m_webviews = fake.get();
    m_registry.registrarForPlugin("html_webview").addPlugin(std::move(fake));
    DeploymentSettings settings;
    settings.publicWebsite = "https://lumora.example";
    m_container = std::make_unique<kit::ProviderContainer>(std::vector<kit::Override>{
        appPluginsProvider.overrideWithValue(std::make_shared<AppPlugins>(&m_registry)),
        deploymentSettingsProvider.overrideWithValue(std::make_shared<DeploymentSettings>(settings))});
    kit::ProviderContainer::setCurrent(m_container.get());
    m_window.resize(800, 600);
    m_window.show();
  }
  // The body runs before the members are destroyed, so the global pointer is cleared while the
  // container still exists.
  ~InAppWebPageTest() override { kit::ProviderContainer::setCurrent(nullptr); }

  InAppWebPage* open(const QString& url) {
    return openInAppWeb(*m_container, &m_window, url, BiText("AI Super Teacher", "AI सुपर टीचर"));
  }

  // The order matters on destruction: the window and its pages go first, then the container, and
  // last the registry that owns the fake.
  engine::PluginRegistry m_registry;
  FakeHtmlWebview* m_webviews = nullptr;
  std::unique_ptr<kit::ProviderContainer> m_container;
  QWidget m_window;
};

TEST_F(InAppWebPageTest, OpensOverTheWholeWindowAndLoadsTheMarkedAddress) {
  InAppWebPage* page = open("https://lumora.example/#/books-first");
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->parentWidget(), &m_window);
  EXPECT_EQ(page->geometry(), m_window.rect());
  EXPECT_EQ(page->title(), ::tr("AI Super Teacher", "AI सुपर टीचर"));
  ASSERT_NE(m_webviews->last, nullptr);
  // The mark goes in before the fragment: "/#/books-first" becomes "/?app=1#/books-first".
  EXPECT_EQ(m_webviews->last->loads.value(0), "https://lumora.example/?app=1#/books-first");

  m_window.resize(1024, 700);
  // The page follows the window's new size while events are handled, so its geometry is compared
  // after they have run.
  lumora::test::drainEvents();
  EXPECT_EQ(page->geometry(), m_window.rect());
}

// The fake sends no progress of its own, so the test emits the view's signals. The view counts
// from 0 to 100 and the page from 0 to 1, hence 40 becomes 0.4.
TEST_F(InAppWebPageTest, ProgressBarFollowsTheLoadAndDisappearsAtTheEnd) {
  InAppWebPage* page = open("https://lumora.example/#/progress");
  lumora::test::drainEvents();
  EXPECT_TRUE(page->isProgressBarShown() || page->progress() == 1.0);
  emit m_webviews->last->progressChanged(40);
  EXPECT_DOUBLE_EQ(page->progress(), 0.4);
  EXPECT_TRUE(page->isProgressBarShown());
  emit m_webviews->last->loadFinished(true);
  EXPECT_DOUBLE_EQ(page->progress(), 1.0);
  EXPECT_FALSE(page->isProgressBarShown());
}

TEST_F(InAppWebPageTest, SteersAFreshWebViewOnlyWhenAnotherAddressWasOpenedBefore) {
  // This sets the remembered address to a known value, whatever an earlier test left there. The
  // view has one history entry, so going back closes the page.
  open("https://lumora.example/#/ebooks")->goBack();
  lumora::test::drainEvents();

  // The AI teacher page after the e-books page: moved by the script, which targets the site's host.
  InAppWebPage* page = open("https://lumora.example/#/guruji");
  // A new page has a new view, which makes its usual first load and is then sent on by one script,
  // because the e-books address was remembered.
  ASSERT_EQ(m_webviews->last->scripts.size(), 1);
  EXPECT_TRUE(m_webviews->last->scripts[0].contains("\"lumora.example\""));
  EXPECT_TRUE(m_webviews->last->scripts[0].contains("\"#/guruji\""));
  // The fake reports no load, so the full progress here comes from the steering itself.
  EXPECT_DOUBLE_EQ(page->progress(), 1.0);
  EXPECT_EQ(InAppWebPage::rememberedAppUrl(), "https://lumora.example/?app=1#/guruji");
  page->goBack();
  lumora::test::drainEvents();

  // The same page again: its own first load only.
  open("https://lumora.example/#/guruji");
  EXPECT_TRUE(m_webviews->last->scripts.isEmpty());
  // The remembered address now equals the new one, so neither a script nor a second load follows.
  EXPECT_EQ(m_webviews->last->loads.size(), 1);

  // A different address without a fragment is loaded once more instead.
  open("https://lumora.example/videos");
  EXPECT_TRUE(m_webviews->last->scripts.isEmpty());
  // The first entry is the page's opening load and the second is the steering, which has no
  // fragment to set by script.
  EXPECT_EQ(m_webviews->last->loads,
            QStringList({"https://lumora.example/videos?app=1", "https://lumora.example/videos?app=1"}));
}

// Opening leaves one history entry and the test adds two, making three. _onBack() takes it to two
// and the remote's back to one. With one entry left, canGoBack() is false and the next back closes
// the page.
TEST_F(InAppWebPageTest, BackStepsThroughTheWebHistoryBeforeClosingThePage) {
  QPointer<InAppWebPage> page = open("https://lumora.example/#/history");
  auto* view = m_webviews->last;
  view->history << QUrl("https://lumora.example/a") << QUrl("https://lumora.example/b");

  // False means that the back request was used up inside the web history and the page stays open.
  EXPECT_FALSE(page->_onBack());
  EXPECT_TRUE(RemoteController::instance().dispatch(RemoteAction::back));
  lumora::test::drainEvents();
  ASSERT_FALSE(page.isNull());
  EXPECT_EQ(view->history.size(), 1);

  page->goBack();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(page.isNull());
  // Once closed, the page no longer takes back requests.
  EXPECT_FALSE(RemoteController::instance().dispatch(RemoteAction::back));
}

// The page still opens, but without creating a web view, so there is no progress to show, and
// _onBack() answers true because no web history stands in the way of closing.
TEST_F(InAppWebPageTest, RefusesAddressesThatAreNotWebAddresses) {
  const int before = m_webviews->created;
  InAppWebPage* page = open("file:///etc/passwd");
  EXPECT_EQ(m_webviews->created, before);
  EXPECT_EQ(page->webView(), nullptr);
  EXPECT_FALSE(page->isProgressBarShown());
  EXPECT_TRUE(page->_onBack());
}

// The container has no overrides and so offers no web view plugin. The page is built directly
// rather than through openInAppWeb, and goBack() must cope with the missing view.
TEST(InAppWebPageWithoutWebView, SaysSoAndStillCloses) {
  kit::ProviderContainer container;
  QWidget window;
  QPointer<InAppWebPage> page =
      new InAppWebPage(container, "https://lumora.example/", BiText("Free e-books", "मुफ़्त ई-बुक"), &window);
  EXPECT_EQ(page->webView(), nullptr);
  page->goBack();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(page.isNull());
}

}  // namespace
