/*
 * Checks the shared logger through its history: each entry's message is the tag in square
 * brackets, a space and the text, with level, error and stack trace kept apart. The logger is a
 * singleton whose history carries over between tests, so the checks look at the newest entry or
 * first fill the whole buffer.
 */
#include "core/logging/app_logger.h"

#include <gtest/gtest.h>

namespace {
// Returns a copy, so the entry stays usable after the history it came from is gone.
kit::LogEntry lastEntry() { return AppLogger::instance().history().back(); }
}  // namespace

TEST(AppLogger, TagsEachLineAndKeepsErrorsWithoutDetails) {
  struct Case {
    kit::LogLevel level;
    QString message, tag, expected;
  };
  const std::vector<Case> cases = {
      {kit::LogLevel::Error, "Failed to import online class links from folder", "OnlineClassLink",
       "[OnlineClassLink] Failed to import online class links from folder"},
      {kit::LogLevel::Info, "started", "Sync", "[Sync] started"},
      {kit::LogLevel::Debug, "x", "", "[] x"},
      {kit::LogLevel::Warning, "", "Tag", "[Tag] "},
  };
  AppLogger::instance().setConsoleEnabled(false);
  for (const auto& c : cases) {
    switch (c.level) {
      case kit::LogLevel::Debug: AppLogger::debug(c.message, c.tag); break;
      case kit::LogLevel::Info: AppLogger::info(c.message, c.tag); break;
      case kit::LogLevel::Warning: AppLogger::warning(c.message, c.tag); break;
      case kit::LogLevel::Error: AppLogger::error(c.message, c.tag); break;
    }
    EXPECT_EQ(lastEntry().message, c.expected);
    EXPECT_EQ(lastEntry().level, c.level);
  }
  AppLogger::error("write failed", "Backup", "disk full", "frame 1");
  EXPECT_EQ(lastEntry().error, "disk full");
  EXPECT_EQ(lastEntry().stackTrace, "frame 1");
}

TEST(AppLogger, HistoryHoldsTheLastThousand) {
  AppLogger::instance().setConsoleEnabled(false);
  // With 1001 entries, number 0 is pushed out and number 1 becomes the oldest, whatever was logged
  // before.
  for (int i = 0; i < 1001; ++i) AppLogger::info(QString::number(i), "T");
  const auto h = AppLogger::instance().history();
  ASSERT_EQ(h.size(), 1000u);
  EXPECT_EQ(h.front().message, "[T] 1");
}
