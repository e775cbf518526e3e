#pragma once

#include "kit/box_store.h"
#include "kit/clock.h"
#include "kit/provider.h"

#include "support/test_util.h"

#include <gtest/gtest.h>

#include <QUuid>

namespace lumora::test {

// A fresh box store with the five start-up boxes open, for tests of app services.
class BoxesFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    kit::BoxStore::instance().init(
        freshDir(QStringLiteral("boxes-") + QUuid::createUuid().toString(QUuid::Id128)));
    for (const char* name : {"settings", "user", "ai_content", "offline_queue", "quiz_results"}) {
      kit::BoxStore::instance().openBox(QString::fromLatin1(name));
    }
  }
  void TearDown() override { kit::BoxStore::instance().closeAll(); }

  kit::Box& settings() { return kit::BoxStore::instance().box(QStringLiteral("settings")); }
};

}  // namespace lumora::test
