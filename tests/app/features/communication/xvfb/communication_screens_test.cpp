// Pictures of the communication page, the messaging setup page (not set up, and set up) and the
// WhatsApp group prompt in both languages at 1280x720 and on the smart board's 1920x1080, for a person
// to look at (set LUMORA_SCREENS_DIR to keep them); each is checked for cut text too.
#include "../communication_fixture.h"

#include "features/communication/presentation/pages/communication_page.h"
#include "features/communication/presentation/pages/messaging_setup_page.h"
#include "features/communication/presentation/widgets/whatsapp_group_prompt.h"
#include "kit/box_store.h"
#include "kit/router.h"
#include "shared/widgets/app_dialog.h"
#include "shared/widgets/page_column.h"
#include "shared/widgets/text_area.h"

#include "support/routed_window.h"
#include "support/screen_shots.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScrollBar>

namespace {

using namespace communication_test;

class CommunicationScreens : public CommunicationFixture {
 protected:
  void SetUp() override {
    CommunicationFixture::SetUp();
    // The base fixture is already set up at this point because Google Test still runs TearDown
    // after a skip in SetUp; only the test body is left out.
    if (QGuiApplication::platformName() == "offscreen")
      GTEST_SKIP() << "needs a real X server (runs under Xvfb)";
  }
  // Dialogs and the window go first, since the pages were built on the container that belongs to
  // the base fixture.
  void TearDown() override {
    deleteOpenDialogs();
    shown.close();
    CommunicationFixture::TearDown();
  }
  // Opens the route with a page built on the current container. The result is null when the widget
  // shown is not a `Page`, which is why the callers assert it before use.
  template <class Page>
  Page* openPage(const QString& path, QSize size) {
    return qobject_cast<Page*>(
        shown.open(path, [this](const kit::RouterState&) { return new Page(*container); }, size));
  }
  void picture(QWidget& widget, const QString& name, const ScreenShot& shot) {
    takeScreenShot(widget, "communication/" + name, shot);
  }

  RoutedWindow shown;
};

TEST_F(CommunicationScreens, CommunicationPage) {
  signIn();
  // A failed ASSERT inside this callback leaves only the callback, so it ends one shot and not the
  // loop over the other languages and sizes.
  forEachScreenShot([&](const ScreenShot& shot) {
    auto* page = openPage<CommunicationPage>("/communication", shot.windowSize());
    ASSERT_TRUE(page);
    // Filling in a template puts real text into the fields, where cut text would otherwise go
    // unnoticed.
    page->applyTemplate("Exam Reminder");
    picture(*shown.window(), "communication", shot);
  });
}

TEST_F(CommunicationScreens, SetupPageBeforeAndAfterTheAccount) {
  signIn();
  setLink("s1", "https://chat.whatsapp.com/AbCdEfGh123");
  forEachScreenShot([&](const ScreenShot& shot) {
    auto* page = openPage<MessagingSetupPage>("/messaging_setup", shot.windowSize());
    ASSERT_TRUE(page);
    // The page loads its settings after it opens; a picture taken at once could show the loading
    // state.
    ASSERT_TRUE(spinUntil([page] { return !page->isLoading(); }));
    picture(*shown.window(), "setup_not_configured", shot);
  });
  // Saved between the two loops, so the first set of pictures shows the page without an account.
  // The second loop opens new pages, which then load the saved configuration.
  ASSERT_TRUE(await(container->read(cloudFunctionsServiceProvider)
                        .setSchoolMessagingConfig("s1", "AC123", "tok", "whatsapp:+14155238886", QString("+15005550006"), false)));
  forEachScreenShot([&](const ScreenShot& shot) {
    auto* page = openPage<MessagingSetupPage>("/messaging_setup", shot.windowSize());
    ASSERT_TRUE(page);
    ASSERT_TRUE(spinUntil([page] { return !page->isLoading(); }));
    picture(*shown.window(), "setup_configured", shot);
    // The switch, the save button and the help box below the fields.
    auto* column = page->findChild<PageColumn*>();
    ASSERT_TRUE(column);
    // The column is scrolled to its end because a single picture of the window cannot show what
    // lies below the visible part.
    column->verticalScrollBar()->setValue(column->verticalScrollBar()->maximum());
    picture(*shown.window(), "setup_configured_end", shot);
  });
}

TEST_F(CommunicationScreens, GroupPrompt) {
  setLink("s1", "https://chat.whatsapp.com/AbCdEfGh123");
  signIn("parent");
  forEachScreenShot([&](const ScreenShot& shot) {
    // The answer to the prompt is remembered per school. Without removing it, the prompt could
    // appear for the first shot and stay away for the later ones.
    kit::BoxStore::instance().box("settings").remove(whatsappGroupPromptKey("s1"));
    // The current container is cleared before the assignment destroys the old one, so the global
    // pointer never refers to a dead container. The new one starts without a session, hence the
    // second sign-in.
    kit::ProviderContainer::setCurrent(nullptr);
    container = start(extraOverrides());
    kit::ProviderContainer::setCurrent(container.get());
    signIn("parent");
    QWidget* page = shown.open("/communication", [this](const kit::RouterState&) { return new CommunicationPage(*container); },
                               shot.windowSize());
    ASSERT_TRUE(page);
    await(maybeShowWhatsappGroupPrompt(QPointer<QWidget>(page), *container));
    // The prompt is waited for separately, as the call above returns while the prompt is still
    // open.
    ASSERT_TRUE(spinUntil([] { return openDialog("whatsappGroupPrompt") != nullptr; }));
    picture(*openDialog("whatsappGroupPrompt"), "group_prompt", shot);
    // The prompt is answered and the events are drained before the next round, so that its lookup
    // cannot find this round's dialog.
    openDialog("whatsappGroupPrompt")->button(0)->click();
    drainEvents();
  });
}

}  // namespace
