#include "core/routing/presentation/app_screens.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

// Every target an entry is written with names a declared screen, built or not yet. An entry whose
// screen is not built is hidden, so a misspelt target would hide its entry without a word: it fails
// here instead, named.
TEST(ScreenTargetsTest, EveryWrittenTargetNamesADeclaredScreen) {
  QStringList undeclared;
  for (const char* target : ScreenTarget::written()) {
    if (!AppScreens::declares(QString::fromUtf8(target))) undeclared << QString::fromUtf8(target);
  }
  undeclared.removeDuplicates();
  EXPECT_TRUE(undeclared.isEmpty()) << "no screen declares " << undeclared.join(", ").toStdString();
}

// The list holds the targets of code that never ran in this program: a console hub's cards, a
// settings row, a board's chip. A list filled only by running code would pass the check above empty.
TEST(ScreenTargetsTest, TheTargetsAreListedAsTheLibraryLoads) {
  QStringList written;
  for (const char* target : ScreenTarget::written()) written << QString::fromUtf8(target);
  for (const char* expected : {"/admin/security/audit", "/disaster_recovery", "/manual_video", "/donation_qr"}) {
    EXPECT_TRUE(written.contains(QString::fromUtf8(expected))) << expected;
  }
  EXPECT_FALSE(AppScreens::declares("/admin/hostels/manag"));
  EXPECT_TRUE(AppScreens::declares("/schools/a1/edit"));
}

TEST(ScreenTargetsTest, ATargetCarriesItsPathAndARunTimeSuffix) {
  const ScreenTarget select = "/school_select"_screen.withSuffix("?return=%2Flogin");
  EXPECT_EQ(select.path(), "/school_select");
  EXPECT_EQ(select.location(), "/school_select?return=%2Flogin");
  EXPECT_TRUE(ScreenTarget().isEmpty());
  EXPECT_FALSE(ScreenEntries::shows(ScreenTarget()));

  // A path's own segments take the values given, each as one segment whatever it holds.
  const ScreenTarget edit = "/schools/:id/edit"_screen.filled({{"id", "s7"}});
  EXPECT_EQ(edit.path(), "/schools/:id/edit");
  EXPECT_EQ(edit.location(), "/schools/s7/edit");
  EXPECT_EQ("/schools/:id"_screen.filled({{"id", "a/b?c"}}).location(), "/schools/a%2Fb%3Fc");
  EXPECT_EQ("/schools/:id"_screen.filled({{"other", "x"}}).location(), "/schools/:id");
}

}  // namespace
