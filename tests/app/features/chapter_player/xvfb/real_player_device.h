#pragma once

#include "features/chapter_player/runtime/highlight/package_highlight_resolver.h"
#include "features/chapter_player/runtime/state/runtime_providers.h"
#include "support/real_players_device.h"

namespace spoken_chapter {

// The chapter runtime's tests on the real players: a fresh highlight index for each, and the chapter
// closed before the device goes.
class RealPlayerDevice : public lumora::test::RealPlayersDevice {
 protected:
  void SetUp() override {
    PackageHighlightResolver::reset();
    RealPlayersDevice::SetUp();
  }
  // Closes the chapter before the device goes; a test closes its windows first.
  void TearDown() override {
    if (container) {
      lumora::test::await(read(smartBoardRuntimeProvider).unloadChapter());
      RealPlayersDevice::TearDown();
    }
  }
};

}  // namespace spoken_chapter
