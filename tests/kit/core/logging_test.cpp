/*
 * Checks what a Log keeps in its history, what it passes to sinks and how a console line is laid
 * out.
 */
#include "kit/logging.h"

#include <gtest/gtest.h>

using kit::Log;
using kit::LogLevel;

TEST(Log, KeepsTheMostRecentEntriesUpToTheLimit) {
  Log log(Log::Options{true, false, 1000});
  // Adds 0 to 1000, one more than the limit of 1000, so only the oldest entry, 0, is pushed out.
  for (int i = 0; i < 1001; ++i) log.info(QString::number(i));
  const auto h = log.history();
  ASSERT_EQ(h.size(), 1000u);
  EXPECT_EQ(h.front().message, "1");
  EXPECT_EQ(h.back().message, "1000");
}

TEST(Log, ErrorWithoutDetailsIsStillOneEntryAndSinksSeeEntries) {
  Log log(Log::Options{true, false, 10});
  int seen = 0;
  const int id = log.addSink([&](const kit::LogEntry& e) {
    ++seen;
    EXPECT_EQ(e.level, LogLevel::Error);
  });
  log.error("boom");
  log.removeSink(id);
  log.error("after");
  // The second error came after removeSink: history has both, the sink just the first.
  EXPECT_EQ(seen, 1);
  EXPECT_EQ(log.history().size(), 2u);
  EXPECT_TRUE(log.history()[0].error.isEmpty());
}

TEST(Log, DisabledLogKeepsNothingAndConsoleLayoutHasLevelAndDetails) {
  Log log(Log::Options{false, false, 10});
  log.info("x");
  EXPECT_TRUE(log.history().empty());
  kit::LogEntry e{LogLevel::Warning, "[Sync] late", "timeout", "", 0};
  const QString line = Log::formatConsole(e);
  EXPECT_TRUE(line.contains("WARNING [Sync] late"));
  EXPECT_TRUE(line.contains("error: timeout"));
}
