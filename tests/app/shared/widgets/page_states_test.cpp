// The loading and message views a page shows in place of its content.
#include "core/l10n/app_locale.h"
#include "core/theme/app_tokens.h"
#include "shared/widgets/app_icon_view.h"
#include "shared/widgets/app_text.h"
#include "shared/widgets/page_message.h"
#include "shared/widgets/page_states.h"
#include "support/app_fixture.h"
#include "support/screen_shots.h"
#include "support/test_util.h"
#include "support/window_util.h"

#include <QStackedLayout>

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace lumora::test;

// The display mode is kept in the settings box.
class PageStatesTest : public BoxesFixture {
 protected:
  void TearDown() override {
    AppLocale::setHindi(true);
    BoxesFixture::TearDown();
  }
};

TEST_F(PageStatesTest, TheHeadingAndTheIconShowOnlyWhileAMessageNamesThem) {
  QWidget page;
  auto* views = new QStackedLayout(&page);
  const PageStates states = addPageStates(views, QStringLiteral("chapter"), {.loadingText = BiText("Loading video...")});
  ASSERT_EQ(views->count(), 2);
  EXPECT_EQ(states.messageTitle->objectName(), "chapterMessageTitle");
  EXPECT_EQ(states.messageIcon->objectName(), "chapterMessageIcon");
  const auto* line = states.loading->findChild<AppText*>();
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->text(), "Loading video...");

  views->setCurrentWidget(states.messageBox);
  page.show();
  states.setMessage(BiText("Package file not found", "पैकेज फ़ाइल नहीं मिली"),
                    BiText("Package could not be opened", "पैकेज नहीं खुल पाया"), AppIcons::error, AppColors::danger);
  EXPECT_TRUE(states.messageTitle->isVisible());
  EXPECT_TRUE(states.messageIcon->isVisible());
  EXPECT_EQ(states.message->text(), "पैकेज फ़ाइल नहीं मिली");
  AppLocale::setHindi(false);
  EXPECT_EQ(states.messageTitle->text(), "Package could not be opened");

  // A later message of the same view without them drops them.
  states.setMessage(BiText("No schools in this block"));
  EXPECT_FALSE(states.messageTitle->isVisible());
  EXPECT_FALSE(states.messageIcon->isVisible());
  EXPECT_EQ(states.message->text(), "No schools in this block");
}

// A wrapped title or message is given the height its lines need at the width it is given, also after the
// window grows: the centred column once kept the height of one line and cut the rest.
TEST_F(PageStatesTest, WrappedLinesKeepTheirHeightAtEveryWindowSize) {
  AppLocale::setHindi(false);
  auto host = std::make_unique<QWidget>();
  auto* views = new QStackedLayout(host.get());
  const PageStates states = addPageStates(views, QStringLiteral("video"), {.onDark = true});
  states.setMessage(BiText("No video file found for this chapter."), BiText("Chapter3 Force and Pressure"),
                    AppIcons::movie);
  views->setCurrentWidget(states.messageBox);
  std::unique_ptr<QWidget> window = showInWindow(host.release(), 660, 320);
  for (const QSize size : {QSize(660, 320), QSize(1320, 700), QSize(420, 300), QSize(1320, 700)}) {
    window->resize(size);
    drainEvents();
    for (QWidget* text : {static_cast<QWidget*>(states.messageTitle), static_cast<QWidget*>(states.message)}) {
      ASSERT_TRUE(text->hasHeightForWidth());
      EXPECT_GE(text->height(), text->heightForWidth(text->width()))
          << text->objectName().toStdString() << " at " << size.width() << "x" << size.height();
    }
  }
}

// Pictures of the message view on a page and over a video panel, and of the loading view with its line.
TEST_F(PageStatesTest, SavesTheViewsOnAPageAndOverAVideo) {
  forEachScreenShot([](const ScreenShot& shot) {
    for (const bool dark : {false, true}) {
      auto host = std::make_unique<QWidget>();
      auto* views = new QStackedLayout(host.get());
      const PageStates states =
          addPageStates(views, QStringLiteral("shot"),
                        {.onDark = dark, .fill = dark ? QRgb(0xFF000000) : QRgb(0),
                         .loadingText = dark ? BiText("Loading video...") : BiText()});
      states.setMessage(BiText("Add notes.pdf to the chapter folder to view notes here.",
                               "नोट्स देखने के लिए अध्याय फ़ोल्डर में notes.pdf जोड़ें।"),
                        BiText("Package could not be opened", "पैकेज नहीं खुल पाया"),
                        dark ? AppIcons::movie : AppIcons::error);
      const QSize size = shot.windowSize();
      std::unique_ptr<QWidget> window = showInWindow(host.release(), size.width(), size.height());
      const QString kind = dark ? QStringLiteral("dark") : QStringLiteral("page");
      views->setCurrentWidget(states.messageBox);
      drainEvents();
      EXPECT_FALSE(savePicture(*window, "page_states_message_" + kind + "_" + shot.suffix()).isEmpty());
      views->setCurrentWidget(states.loading);
      drainEvents();
      EXPECT_FALSE(savePicture(*window, "page_states_loading_" + kind + "_" + shot.suffix()).isEmpty());
    }
  });
}

}  // namespace
