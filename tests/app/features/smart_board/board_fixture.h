#pragma once

// The smart board on "/smart_board" of a router whose other locations are plain pages, shown in a
// window, over the app test device with a screen that only records what kiosk mode asks of it.
#include "core/routing/presentation/app_screens.h"
#include "features/content/presentation/providers/content_scan_notifier.h"
#include "features/content/presentation/providers/selected_chapter_notifier.h"
#include "features/smart_board/presentation/pages/smart_board/smart_board_app_bar.h"
#include "features/smart_board/presentation/pages/smart_board/smart_board_page.h"

#include "core/ui/kiosk_mode_notifier.h"
#include "core/ui/platform_screen.h"
#include "kit/router.h"
#include "support/app_test_device.h"

#include <QSet>

#include <memory>

namespace board_test {

using namespace lumora::test;

class RecordingScreen : public PlatformScreen {
 public:
  QCoro::Task<> setImmersive(bool on) override {
    immersive = on;
    co_return;
  }
  QCoro::Task<> setKeepAwake(bool on) override {
    awake = on;
    co_return;
  }
  bool immersive = false;
  bool awake = false;
};

inline ChapterContent folderChapter(const QString& name, bool withVideo = true) {
  const QString folder = "/content/Class_8/Science/" + name;
  return ChapterContent{"Class_8", "Science", name, folder,
                        withVideo ? QStringList{folder + "/1.mp4"} : QStringList{}};
}

inline ChapterContent linkOnlyChapter(const QString& name) {
  return ChapterContent{"Class 6", "Maths", name, QString()};
}

class BoardFixture : public AppTestDevice {
 protected:
  std::vector<kit::Override> extraOverrides() override {
    return {platformScreenProvider.overrideWithValue(screen)};
  }

  void TearDown() override {
    window.reset();
    router.reset();
    ScreenEntries::setCheck({});
    AppTestDevice::TearDown();
  }

  // A program of its own in which `role` is signed in (for display: the session itself is not touched).
  void useRole(UserRole role) {
    AppUser user = demoTeacherProfile();
    user.role = role;
    kit::ProviderContainer::setCurrent(nullptr);
    container = start({platformScreenProvider.overrideWithValue(screen),
                       currentUserProvider.overrideWithValue(std::make_shared<AppUser>(user))});
    kit::ProviderContainer::setCurrent(container.get());
  }

  void setScanned(QList<ChapterContent> chapters) {
    read(contentScanProvider).setState(ScanState{ScanStatus::done, std::move(chapters)});
  }

  // The board at "/smart_board" in a window of `size`, pushed over a plain home page.
  // With `everyScreen` every location counts as built (the board offers all its entries).
  SmartBoardPage* openBoard(QSize size, bool everyScreen = false) {
    const QStringList plain{"/student", "/whiteboard",      "/content_library", "/manual_video",
                            "/youtube", "/face_attendance", "/admin",           "/settings"};
    kit::RouterConfig config;
    config.routes.push_back(
        kit::Route{.path = "/", .builder = [](const kit::RouterState&) { return new QWidget; }});
    config.routes.push_back(kit::Route{.path = "/smart_board", .builder = [this](const kit::RouterState&) {
                                         return new SmartBoardPage(*container);
                                       }});
    for (const QString& path : plain) {
      config.routes.push_back(kit::Route{.path = path, .builder = [path](const kit::RouterState&) {
                                           auto* page = new QWidget;
                                           page->setObjectName(path);
                                           return page;
                                         }});
    }
    QSet<QString> known(plain.begin(), plain.end());
    known << "/"
          << "/smart_board";
    ScreenEntries::setCheck([known, everyScreen](const QString& path) { return everyScreen || known.contains(path); });
    router = std::make_shared<kit::AppRouter>(std::move(config));
    router->setAnimationsEnabled(false);
    window = showInWindow(router->view(), size.width(), size.height());
    router->push("/smart_board");
    drainEvents();
    return board();
  }

  SmartBoardPage* board() const { return router ? router->view()->findChild<SmartBoardPage*>() : nullptr; }

  // Waits until the board has scanned (when it had to), tried the restore and started its saves.
  static bool opened(SmartBoardPage* page) {
    return spinUntil([page] { return page->hasOpened(); }, 10000);
  }

  std::shared_ptr<RecordingScreen> screen = std::make_shared<RecordingScreen>();
  std::shared_ptr<kit::AppRouter> router;
  std::unique_ptr<QWidget> window;
};

}  // namespace board_test
