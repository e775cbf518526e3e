/*
 * Checks the path from a key press to a page action, and the volume control that expands, mutes
 * and collapses. A key event sent to a focused widget is turned into a key name, then into a
 * RemoteAction, which the one shared RemoteController offers to its handlers from the newest to
 * the oldest until one accepts. Handlers must be popped by whoever pushed them, because the
 * controller outlives each test; the fixture compares the handler count before and after. The
 * volume tests run on a fake clock and feed each reported volume back into the control.
 */
#include "core/l10n/app_locale.h"
#include "core/remote/remote_controller.h"
#include "core/remote/presentation/remote_key_listener.h"
#include "core/remote/presentation/volume_control.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace {

// A page that records what reached it and declines what it is told to.
struct Page {
  std::vector<RemoteAction> seen;
  // The value returned to the controller: true consumes the action and ends the walk, false passes
  // it to the next older handler.
  bool accept = true;
  bool onRemote(RemoteAction a) {
    seen.push_back(a);
    return accept;
  }
};

class RemoteControllerTest : public ::testing::Test {
 protected:
  RemoteController& controller = RemoteController::instance();
  // The count is taken as the fixture is built, before SetUp or the test body can push. TearDown
  // expects the same count, so a handler left behind fails the test that left it and does not leak
  // into the next.
  int before = controller.size();
  void TearDown() override { EXPECT_EQ(controller.size(), before); }
};

TEST_F(RemoteControllerTest, NewestDecliningHandlerPassesActionOn) {
  Page older, newer;
  newer.accept = false;
  controller.push(RemoteHandler::of(&older, &Page::onRemote));
  controller.push(RemoteHandler::of(&newer, &Page::onRemote));
  EXPECT_TRUE(controller.dispatch(RemoteAction::next));
  EXPECT_EQ(newer.seen, std::vector<RemoteAction>{RemoteAction::next});
  EXPECT_EQ(older.seen, std::vector<RemoteAction>{RemoteAction::next});
  newer.accept = true;
  EXPECT_TRUE(controller.dispatch(RemoteAction::back));
  EXPECT_EQ(older.seen.size(), 1u) << "a consuming newer handler ends the walk";
  // Named again with a fresh reference: still the same handler.
  controller.pop(RemoteHandler::of(&newer, &Page::onRemote));
  controller.pop(RemoteHandler::of(&older, &Page::onRemote));
  controller.pop(RemoteHandler::of(&older, &Page::onRemote));  // nothing left to remove
  EXPECT_FALSE(controller.dispatch(RemoteAction::playPause));
}

TEST_F(RemoteControllerTest, PopRemovesTheNewestMatchOnly) {
  Page a, b;
  int lambdaCalls = 0;
  controller.push(RemoteHandler::of(&a, &Page::onRemote));
  controller.push(
      RemoteHandler::named(&b, "keys", [&lambdaCalls](RemoteAction) { return ++lambdaCalls, true; }));
  controller.push(RemoteHandler::of(&a, &Page::onRemote));
  // A handler is matched by its owner and name, so a null callable is enough to name the one to
  // remove. It need not be the newest entry: the second push of a lies above it.
  controller.pop(RemoteHandler::named(&b, "keys", nullptr));
  controller.pop(RemoteHandler::named(&a, "other", nullptr));  // another operation of a: not a match
  controller.dispatch(RemoteAction::home);
  EXPECT_EQ(lambdaCalls, 0);
  controller.pop(RemoteHandler::of(&a, &Page::onRemote));
  controller.pop(RemoteHandler::of(&a, &Page::onRemote));
}

TEST_F(RemoteControllerTest, HandlerPushedDuringDispatchWaitsForTheNext) {
  Page late;
  bool pushed = false;
  // The pusher declines, so the first dispatch returns false even though late was added during it.
  // On the second dispatch late is the newest handler and accepts. The flag keeps the pusher from
  // adding late twice, and the variable is kept so that the same handler can be named in the pop.
  auto pusher = RemoteHandler::named(this, "pusher", [&](RemoteAction) {
    if (!pushed) controller.push(RemoteHandler::of(&late, &Page::onRemote));
    pushed = true;
    return false;
  });
  controller.push(pusher);
  EXPECT_FALSE(controller.dispatch(RemoteAction::next));
  EXPECT_TRUE(late.seen.empty());
  EXPECT_TRUE(controller.dispatch(RemoteAction::next));
  controller.pop(RemoteHandler::of(&late, &Page::onRemote));
  controller.pop(pusher);
}

TEST(RemoteKeyMapTest, KeysAndActions) {
  const std::vector<std::pair<QString, std::optional<RemoteAction>>> cases{
      {"MediaPlayPause", RemoteAction::playPause},
      {"MediaPlay", RemoteAction::playPause},
      {"MediaPause", RemoteAction::playPause},
      {"MediaTrackNext", RemoteAction::next},
      {"MediaTrackPrevious", RemoteAction::previous},
      {"MediaFastForward", RemoteAction::nextChapter},
      {"MediaRewind", RemoteAction::previousChapter},
      {"MediaStop", RemoteAction::exitFullscreen},
      {"PageDown", RemoteAction::next},
      {"PageUp", RemoteAction::previous},
      {"Home", RemoteAction::home},
      {"BrowserHome", RemoteAction::home},
      {"GoBack", RemoteAction::back},
      {"BrowserBack", RemoteAction::back},
      {"Enter", std::nullopt},
      {"ArrowDown", std::nullopt},
  };
  for (const auto& [key, action] : cases) EXPECT_EQ(remoteActionForKey(key), action) << key.toStdString();
  // These names are the first half of the path: Qt::Key_PageDown gives "PageDown", which the table
  // above turns into RemoteAction::next.
  EXPECT_EQ(w3cKeyValue(Qt::Key_PageDown), "PageDown");
  EXPECT_EQ(w3cKeyValue(Qt::Key_MediaTogglePlayPause), "MediaPlayPause");
}

// QTest refuses keys without a text form, so events are sent as the toolkit delivers them.
bool press(QWidget* to, int key, QEvent::Type type = QEvent::KeyPress) {
  // sendEvent delivers at once and does not take ownership, so the event can live on the stack and
  // its accepted flag can be read as soon as the call returns.
  QKeyEvent event(type, key, Qt::NoModifier);
  QApplication::sendEvent(to, &event);
  return event.isAccepted();
}

class RemoteKeyListenerTest : public RemoteControllerTest {
 protected:
  void SetUp() override {
    // This local page is the widget under test and hides the fixture member of the same name,
    // which records the actions. The field and the button are its children and are deleted with
    // it.
    auto* page = new QWidget;
    field = new QLineEdit(page);
    button = new QPushButton("b", page);
    listener = std::make_unique<RemoteKeyListener>(page);
    listener->show();
    listener->activateWindow();
  }
  Page page;
  QLineEdit* field = nullptr;
  QPushButton* button = nullptr;
  std::unique_ptr<RemoteKeyListener> listener;
};

TEST_F(RemoteKeyListenerTest, KeysBecomeActionsButNotInTextFields) {
  button->setFocus();
  EXPECT_FALSE(press(button, Qt::Key_MediaTogglePlayPause)) << "no handler: left to the toolkit";
  controller.push(RemoteHandler::of(&page, &Page::onRemote));
  EXPECT_TRUE(press(button, Qt::Key_PageDown));
  // Only the press counts: if the release dispatched too, seen would hold two actions below. The
  // letter A maps to no action and stays unaccepted.
  press(button, Qt::Key_PageDown, QEvent::KeyRelease);
  EXPECT_FALSE(press(button, Qt::Key_A));
  EXPECT_EQ(page.seen, std::vector<RemoteAction>{RemoteAction::next});

  field->setText("abc");
  field->setFocus();
  // The caret starts at the end of "abc", so a Home key that reaches the field shows itself by
  // moving it from 3 to 0.
  field->setCursorPosition(3);
  QTest::keyClick(field, Qt::Key_Home);
  QTest::keyClick(field, Qt::Key_PageDown);
  EXPECT_EQ(page.seen.size(), 1u) << "typing in a field dispatches nothing";
  EXPECT_EQ(field->cursorPosition(), 0) << "Home moved the caret as usual";
  controller.pop(RemoteHandler::of(&page, &Page::onRemote));
}

class VolumeControlTest : public ::testing::Test {
 protected:
  kit::ScopedFakeClock fake;
  std::vector<int> reported;
  // The owner applies what the control reports, as a player does.
  std::unique_ptr<VolumeControl> makeApplied(int volume) {
    // The callback needs the control, which does not exist until make_unique returns, so it goes
    // through a pointer cell that is filled afterwards. Until then the cell is null, so the
    // control must not report from its constructor.
    auto* holder = new VolumeControl*(nullptr);
    auto control = std::make_unique<VolumeControl>(volume, [this, holder](int v) {
      reported.push_back(v);
      (*holder)->setVolume(v);
    });
    *holder = control.get();
    // The fixture owns the cells, so they outlive the control, which is local to the test and may
    // call back until it is destroyed.
    holders.emplace_back(holder);
    return control;
  }
  std::vector<std::unique_ptr<VolumeControl*>> holders;
};

TEST_F(VolumeControlTest, PressExpandsThenMutesThenRestores) {
  auto control = makeApplied(40);
  control->iconButton()->click();
  EXPECT_TRUE(control->isExpanded());
  EXPECT_TRUE(reported.empty());
  // The first click only expanded the control. This one mutes and reports 0, and the next brings
  // back the remembered 40.
  control->iconButton()->click();
  control->iconButton()->click();
  EXPECT_EQ(reported, (std::vector<int>{0, 40}));
}

TEST_F(VolumeControlTest, UnmuteWithNothingRememberedGivesSixty) {
  // Starting at 0 leaves no earlier volume to return to. The first click expands, and the second
  // unmutes to the fallback of 60.
  auto control = makeApplied(0);
  control->iconButton()->click();
  control->iconButton()->click();
  EXPECT_EQ(reported, std::vector<int>{60});
}

TEST_F(VolumeControlTest, SliderToZeroKeepsTheRememberedVolume) {
  auto control = makeApplied(40);
  control->slider()->setValue(70);
  // Zero is reported but not remembered; otherwise unmuting would have nothing to bring back. The
  // 70 set just before replaces the initial 40 as the volume to restore.
  control->slider()->setValue(0);
  EXPECT_EQ(reported, (std::vector<int>{70, 0}));
  EXPECT_EQ(control->restoreVolume(), 70);
}

TEST_F(VolumeControlTest, CollapsesThreeSecondsAfterLastUse) {
  auto control = makeApplied(40);
  control->iconButton()->click();
  fake.clock.advance(std::chrono::milliseconds(2900));
  control->slider()->setValue(50);  // a move starts the wait again
  // By now 5800 ms have passed since the click but only 2900 ms since the slider moved, so the
  // control is still open. The last 100 ms complete the three seconds.
  fake.clock.advance(std::chrono::milliseconds(2900));
  EXPECT_TRUE(control->isExpanded());
  fake.clock.advance(std::chrono::milliseconds(100));
  EXPECT_FALSE(control->isExpanded());
}

TEST_F(VolumeControlTest, IconsAndToolTips) {
  AppLocale::setHindi(false);
  EXPECT_EQ(VolumeControl::toolTipFor(40), "Mute  (40%)");
  EXPECT_EQ(VolumeControl::toolTipFor(0), "Unmute");
  AppLocale::setHindi(true);
  EXPECT_EQ(VolumeControl::toolTipFor(0), "आवाज़ चालू");
  EXPECT_EQ(VolumeControl::iconFor(0), AppIcon(0xe04f));
  // Zero has an icon of its own; above it the icon changes between 49 and 50.
  EXPECT_EQ(VolumeControl::iconFor(49), AppIcon(0xe04d));
  EXPECT_EQ(VolumeControl::iconFor(50), AppIcon(0xe050));
}

}  // namespace
