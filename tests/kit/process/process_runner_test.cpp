#include "kit/process_runner.h"

#include "support/test_util.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

namespace {

using namespace std::chrono_literals;
using lumora::test::await;

TEST(SystemProcessRunner, GivesExitCodeAndBothOutputsOfTheProgramItself) {
  kit::SystemProcessRunner runner;
  // The arguments reach the program as they are: no shell splits or expands them.
  const kit::ProcessOutput out = await(runner.run("printf", {"%s|%s", "a b", "$HOME"}, 10s));
  EXPECT_EQ(out.exitCode, 0);
  EXPECT_EQ(out.standardOutput, "a b|$HOME");
  const kit::ProcessOutput failed = await(runner.run("ls", {"/no/such/folder"}, 10s));
  EXPECT_NE(failed.exitCode, 0);
  EXPECT_FALSE(failed.standardError.isEmpty());
}

TEST(SystemProcessRunner, AProgramThatDoesNotStartOrOverrunsItsLimitIsAnError) {
  kit::SystemProcessRunner runner;
  // A program that cannot start is reported at once, not when its limit has passed.
  QElapsedTimer missing;
  missing.start();
  EXPECT_THROW(await(runner.run("lumora-no-such-program", {}, 60s)), kit::ProcessError);
  EXPECT_LT(missing.elapsed(), 20'000);
  QElapsedTimer t;
  t.start();
  EXPECT_THROW(await(runner.run("sleep", {"30"}, 300ms)), kit::ProcessError);
  EXPECT_LT(t.elapsed(), 10'000);
}

}  // namespace
