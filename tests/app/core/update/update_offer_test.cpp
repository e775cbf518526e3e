/*
 * Follows a release document from version comparison to an opened download. The version rules
 * decide whether a release is newer, the offer is built from the document's fields, a provider
 * reads it once per container, and the download step filters the address before the launcher sees
 * it. Provider tests publish first and load the container afterwards, because a loaded container
 * keeps the offer it read.
 */
#include "core/update/app_update_provider.h"
#include "core/update/app_version.h"
#include "core/update/update_download.h"
#include "core/update/update_info.h"

#include "update_fixture.h"

#include <stdexcept>

TEST(AppVersion, BuildReportsItsProjectVersion) {
  // The tables below are written relative to 3.0.4, so a new project version means revisiting
  // their expected values too.
  EXPECT_EQ(AppVersion::builtIn(), "3.0.4");
}

TEST(AppVersion, ComparesThreeNumericComponentsWithTheBuild) {
  const struct {
    const char* version;
    bool newer;
  } cases[] = {
      {"3.0.4", false},   {"3.0.5", true},
      {"3.1", true},      {"2.9.9", false},
      {"3.0.4.1", false}, {"3.0.10-beta", true},
      {"3.0.4+7", true},  // the last piece reads as 47
      {"4", true},        {"3", false},
      {"", false},        {"v3.0.5", true},
      {"3..5", true},     {"03.00.05", true},
      {"3.0.3.9", false}, {"99999999999999999999.0.0", false},  // unreadably long pieces count 0
  };
  for (const auto& c : cases) {
    EXPECT_EQ(AppVersion::_isNewer(c.version), c.newer) << c.version;
  }
}

TEST(UpdateInfo, ReadsTheOfferFromTheReleaseFields) {
  using M = cloud::Map;
  // The expected values are the version, the address, whether the update is mandatory, and the
  // notes. No offer results unless there is both a newer version and an address.
  const struct {
    const char* name;
    M data;
    std::optional<UpdateInfo> expected;
  } cases[] = {
      {"patch release", M{{"windowsVersion", "3.0.5"}, {"windowsUrl", "https://x.test/3.0.5.exe"}},
       UpdateInfo{"3.0.5", "https://x.test/3.0.5.exe", false, ""}},
      {"minor release with notes",
       M{{"windowsVersion", "3.1"}, {"windowsUrl", "https://x.test/a"}, {"notes", "Fixes"}},
       UpdateInfo{"3.1", "https://x.test/a", false, "Fixes"}},
      {"pre-release", M{{"windowsVersion", "3.0.10-beta"}, {"windowsUrl", "https://x.test/b"}},
       UpdateInfo{"3.0.10-beta", "https://x.test/b", false, ""}},
      {"same release", M{{"windowsVersion", "3.0.4"}, {"windowsUrl", "https://x.test/a"}}, std::nullopt},
      {"older release", M{{"windowsVersion", "2.9.9"}, {"windowsUrl", "https://x.test/a"}}, std::nullopt},
      {"fourth piece ignored", M{{"windowsVersion", "3.0.4.1"}, {"windowsUrl", "https://x.test/a"}},
       std::nullopt},
      {"empty address", M{{"windowsVersion", "3.0.6"}, {"windowsUrl", ""}, {"mandatory", true}},
       std::nullopt},
      {"no address", M{{"windowsVersion", "3.0.6"}}, std::nullopt},
      {"no version", M{{"windowsUrl", "https://x.test/a"}}, std::nullopt},
      {"null version", M{{"windowsVersion", nullptr}, {"windowsUrl", "https://x.test/a"}}, std::nullopt},
      {"mandatory judged only for a newer release",
       M{{"windowsVersion", "3.0.4"}, {"windowsUrl", "https://x.test/a"}, {"mandatory", true}}, std::nullopt},
      {"minimum above the build",
       M{{"windowsVersion", "3.0.6"},
         {"windowsUrl", "https://x.test/a"},
         {"windowsMinVersion", "3.0.5"},
         {"mandatory", false},
         {"notes", "Fixes"}},
       UpdateInfo{"3.0.6", "https://x.test/a", true, "Fixes"}},
      {"minimum at the build",
       M{{"windowsVersion", "3.0.6"}, {"windowsUrl", "https://x.test/a"}, {"windowsMinVersion", "3.0.4"}},
       UpdateInfo{"3.0.6", "https://x.test/a", false, ""}},
      {"empty minimum",
       M{{"windowsVersion", "3.0.6"}, {"windowsUrl", "https://x.test/a"}, {"windowsMinVersion", ""}},
       UpdateInfo{"3.0.6", "https://x.test/a", false, ""}},
      {"mandatory flag",
       M{{"windowsVersion", "3.0.6"}, {"windowsUrl", "https://x.test/a"}, {"mandatory", true}},
       UpdateInfo{"3.0.6", "https://x.test/a", true, ""}},
      {"mandatory as a text counts as not mandatory",
       M{{"windowsVersion", "3.0.6"}, {"windowsUrl", "https://x.test/a"}, {"mandatory", "true"}},
       UpdateInfo{"3.0.6", "https://x.test/a", false, ""}},
      {"blank notes kept as stored",
       M{{"windowsVersion", "3.0.6"}, {"windowsUrl", "https://x.test/a"}, {"notes", "   "}},
       UpdateInfo{"3.0.6", "https://x.test/a", false, "   "}},
      {"no document", M{}, std::nullopt},
  };
  for (const auto& c : cases) {
    // An update is mandatory by its flag or by a minimum above the build. A minimum of 3.0.5
    // forces it even with the flag false, since the build is 3.0.4; a minimum of 3.0.4 does not,
    // since the build meets it.
    EXPECT_EQ(UpdateInfo::fromLatestConfig(c.data), c.expected) << c.name;
  }
}

TEST(UpdateInfo, AFieldOfAnotherKindIsAFailure) {
  using M = cloud::Map;
  // Each row spoils one field: version, address, notes, then minimum. A field that is absent reads
  // as not given, but one of the wrong type throws. A wrongly typed mandatory flag is the
  // exception, as the table above shows.
  const M cases[] = {
      M{{"windowsVersion", 306}, {"windowsUrl", "https://x.test/a"}},
      M{{"windowsVersion", "3.0.6"}, {"windowsUrl", true}},
      M{{"windowsVersion", "3.0.6"}, {"windowsUrl", "https://x.test/a"}, {"notes", 5}},
      M{{"windowsVersion", "3.0.6"}, {"windowsUrl", "https://x.test/a"}, {"windowsMinVersion", 3.05}},
  };
  for (const auto& data : cases) {
    EXPECT_THROW(UpdateInfo::fromLatestConfig(data), std::invalid_argument);
  }
}

using AppUpdateProvider = UpdateFixture;

TEST_F(AppUpdateProvider, GivesThePublishedOffer) {
  publish({{"windowsVersion", "3.0.6"}, {"windowsUrl", "https://x.test/a"}, {"windowsMinVersion", "3.0.5"}});
  auto& container = loadedContainer();
  const UpdateInfo* offer = offeredUpdate(container);
  ASSERT_NE(offer, nullptr);
  // The extra parentheses keep the macro from splitting the braced values at their commas. The
  // offer is mandatory through the minimum alone, as no flag was published.
  EXPECT_EQ(*offer, (UpdateInfo{"3.0.6", "https://x.test/a", true, ""}));
}

TEST_F(AppUpdateProvider, EveryFailureReadsAsNothingOffered) {
  // No document at all.
  EXPECT_EQ(offeredUpdate(loadedContainer()), nullptr);
  // The state holds a value, an empty one, rather than an error, so callers need no error branch.
  EXPECT_TRUE(m_container->read(appUpdateProvider).state().hasValue());
  // A malformed field is not an error state, only nothing offered.
  publish({{"windowsVersion", 306}, {"windowsUrl", "https://x.test/a"}});
  // Each loadedContainer() call replaces the previous container, which forces a fresh read but
  // leaves references to the old one dangling.
  EXPECT_EQ(offeredUpdate(loadedContainer()), nullptr);
  EXPECT_TRUE(m_container->read(appUpdateProvider).state().hasValue());
  // A refused read.
  publish({{"windowsVersion", "3.0.6"}, {"windowsUrl", "https://x.test/a"}});
  // The fault is set after publishing so that it hits the read and not the write. Its count of 1
  // lets the next container read normally.
  m_cloud->faults().failNext("permission-denied", 1);
  EXPECT_EQ(offeredUpdate(loadedContainer()), nullptr);
  // The same document read again once the service answers.
  EXPECT_NE(offeredUpdate(loadedContainer()), nullptr);
}

TEST_F(AppUpdateProvider, IsReadOncePerContainer) {
  publish({{"windowsVersion", "3.0.6"}, {"windowsUrl", "https://x.test/a"}});
  auto& container = loadedContainer();
  publish({{"windowsVersion", "3.0.9"}, {"windowsUrl", "https://x.test/b"}});
  // Gives any change notice from the second publish a chance to arrive before the offer is
  // checked.
  lumora::test::drainEvents();
  ASSERT_NE(offeredUpdate(container), nullptr);
  EXPECT_EQ(offeredUpdate(container)->version, "3.0.6");
}

TEST_F(AppUpdateProvider, OpensOnlyWebDownloadAddresses) {
  // Nothing is published here; the container only supplies the recording launcher.
  auto& container = loadedContainer();
  const struct {
    const char* url;
    bool opened;
  } cases[] = {
      {"https://x.test/lumora-3.0.6.exe", true},
      {"HTTP://x.test/setup.exe", true},
      {"  https://x.test/padded  ", true},
      {"file:///C:/Windows/System32/cmd.exe", false},
      {"javascript:alert(1)", false},
      {"mailto:a@x.test", false},
      {"ms-settings:windowsupdate", false},
      {"https://", false},
      {"x.test/setup.exe", false},
      {"", false},
  };
  for (const auto& c : cases) {
    m_launcher->opened.clear();
    EXPECT_EQ(UpdateDownload::open(container, c.url), c.opened) << c.url;
    EXPECT_EQ(m_launcher->opened.size(), c.opened ? 1u : 0u) << c.url;
  }
}

TEST(UpdateDownload, WithoutAUrlLauncherNothingOpens) {
  // This container has no plugin override, so even an address that would pass the filter gives
  // false instead of an exception.
  kit::ProviderContainer container;
  EXPECT_FALSE(UpdateDownload::open(container, "https://x.test/a"));
}
