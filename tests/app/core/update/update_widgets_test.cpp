/*
 * Drives the update banner and the gate that blocks the page, from a published document to a click
 * on their download buttons. Each test publishes a release, builds the widgets over a container
 * and then checks visibility, texts, colours or the addresses the launcher recorded. Texts are
 * read again after a language switch on the same widgets, so they must follow the current language
 * without being rebuilt.
 */
#include "core/l10n/app_locale.h"
#include "core/update/presentation/force_update_gate.h"
#include "core/update/presentation/update_banner.h"

#include "update_fixture.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

namespace {

// Runs with the language switched, then restores it.
class LanguageScope {
 public:
  // The old language is saved in the initialiser, before the body switches it; the other way
  // round, the new value would be restored.
  explicit LanguageScope(bool hindi) : m_was(AppLocale::isHindi()) { AppLocale::setHindi(hindi); }
  // Restoring in the destructor also covers a failed ASSERT, which leaves the test early.
  ~LanguageScope() { AppLocale::setHindi(m_was); }

 private:
  bool m_was;
};

QString labelText(QWidget* root, const char* name) {
  auto* label = root->findChild<QLabel*>(QString::fromLatin1(name));
  // A missing label becomes a text that no check expects, so the test fails with a readable
  // mismatch instead of a null access.
  return label ? label->text() : QStringLiteral("<missing>");
}

}  // namespace

using UpdateBannerTest = UpdateFixture;

TEST_F(UpdateBannerTest, TakesNoSpaceWhileNothingIsOffered) {
  // The published version equals the build, so the document exists but yields no offer.
  publish({{"windowsVersion", "3.0.4"}, {"windowsUrl", "https://x.test/a"}});
  QWidget page;
  auto* column = new QVBoxLayout(&page);
  auto* banner = new UpdateBanner(loadedContainer(), &page);
  column->addWidget(banner);
  // The page must be shown, because a child of a hidden page is never visible and the check below
  // would prove nothing.
  page.show();
  lumora::test::drainEvents();
  EXPECT_FALSE(banner->isVisible());
  EXPECT_EQ(banner->text(), "");
}

TEST_F(UpdateBannerTest, OffersTheReleaseWithItsNotesInBothLanguages) {
  publish({{"windowsVersion", "3.0.6"}, {"windowsUrl", "https://x.test/3.0.6.exe"}, {"notes", "Fixes"}});
  QWidget page;
  auto* column = new QVBoxLayout(&page);
  column->setContentsMargins(0, 0, 0, 0);
  auto* banner = new UpdateBanner(loadedContainer(), &page);
  column->addWidget(banner);
  column->addStretch(1);
  {
    LanguageScope english(false);
    EXPECT_EQ(banner->text(), "New update available (v3.0.6) — Fixes");
    EXPECT_EQ(banner->downloadButton()->text(), "Download");
    // saveShot also shows the page, which the visibility check further down relies on.
    saveShot(page, {900, 48}, "update_banner_optional.png");
  }
  {
    LanguageScope hindi(true);
    EXPECT_EQ(banner->text(), "नया अपडेट उपलब्ध (v3.0.6) — Fixes");
    EXPECT_EQ(banner->downloadButton()->text(), "डाउनलोड");
  }
  EXPECT_TRUE(banner->isVisible());
  // The document has neither a mandatory flag nor a minimum version, so the strip has the optional
  // colour.
  EXPECT_EQ(banner->stripColor(), QColor::fromRgba(UpdateBanner::kOptionalColor));

  QTest::mouseClick(banner->downloadButton(), Qt::LeftButton);
  // Stops the test here if nothing was opened, since the next line reads the first element.
  ASSERT_EQ(m_launcher->opened.size(), 1u);
  EXPECT_EQ(m_launcher->opened[0], QUrl("https://x.test/3.0.6.exe"));
}

TEST_F(UpdateBannerTest, BlankNotesAreStillAppended) {
  publish({{"windowsVersion", "3.0.5"}, {"windowsUrl", "https://x.test/a"}, {"notes", "  "}});
  UpdateBanner banner(loadedContainer());
  LanguageScope english(false);
  // The three spaces after the dash are the separator's own space followed by the two spaces of
  // the notes.
  EXPECT_EQ(banner.text(), "New update available (v3.0.5) —   ");
}

TEST_F(UpdateBannerTest, ShowsWhenTheOfferArrivesAfterIt) {
  publish({{"windowsVersion", "3.1"}, {"windowsUrl", "https://x.test/a"}});
  // Set after publishing, so the write is not held up, while the read is still pending when the
  // banner is built.
  m_cloud->faults().setDelay(std::chrono::milliseconds(100));
  // loadedContainer() is not used because it waits for the offer, and this test needs the moment
  // before it arrives.
  kit::ProviderContainer container({cloudAppProvider.overrideWithValue(m_cloud)});
  QWidget page;
  auto* column = new QVBoxLayout(&page);
  auto* banner = new UpdateBanner(container, &page);
  column->addWidget(banner);
  page.show();
  EXPECT_FALSE(banner->isVisible());  // before the document is read, nothing is offered
  EXPECT_TRUE(lumora::test::spinUntil([&] { return banner->isVisible(); }));
  EXPECT_EQ(banner->offer()->version, "3.1");
}

TEST_F(UpdateBannerTest, ADownloadAddressThatIsNotAWebAddressIsNeverOpened) {
  publish({{"windowsVersion", "3.0.6"}, {"windowsUrl", "file:///C:/Windows/System32/cmd.exe"}});
  UpdateBanner banner(loadedContainer());
  // The offer exists despite its file address; the address is judged only when the button is
  // clicked.
  ASSERT_TRUE(banner.offer().has_value());
  QTest::mouseClick(banner.downloadButton(), Qt::LeftButton);
  EXPECT_TRUE(m_launcher->opened.empty());
}

using ForceUpdateGateTest = UpdateFixture;

TEST_F(ForceUpdateGateTest, ShowsTheChildUnlessTheUpdateIsMandatory) {
  // A minimum equal to the build does not force the update, so it is offered but the page stays
  // usable.
  publish({{"windowsVersion", "3.0.6"}, {"windowsUrl", "https://x.test/a"}, {"windowsMinVersion", "3.0.4"}});
  auto* child = new QLabel("page");
  ForceUpdateGate gate(loadedContainer(), child);
  gate.show();
  lumora::test::drainEvents();
  EXPECT_FALSE(gate.isForced());
  EXPECT_TRUE(child->isVisible());
}

TEST_F(ForceUpdateGateTest, AMandatoryUpdateCoversThePageAndTheStripTurnsRed) {
  publish({{"windowsVersion", "3.0.6"},
           {"windowsUrl", "https://x.test/3.0.6.exe"},
           {"windowsMinVersion", "3.0.5"},
           {"mandatory", false},
           {"notes", "Fixes\nFaster start"}});
  // Loaded once and shared, so the banner and the gate judge the same offer. A second call would
  // destroy the container the first widget uses.
  auto& container = loadedContainer();
  QWidget root;
  auto* column = new QVBoxLayout(&root);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* banner = new UpdateBanner(container, &root);
  auto* child = new QLabel("page");
  auto* gate = new ForceUpdateGate(container, child, &root);
  column->addWidget(banner);
  column->addWidget(gate, 1);
  root.show();
  lumora::test::drainEvents();

  EXPECT_EQ(banner->stripColor(), QColor::fromRgba(UpdateBanner::kMandatoryColor));
  // The notice is used from here on, so the test stops if the gate is not forced.
  ASSERT_TRUE(gate->isForced());
  EXPECT_FALSE(child->isVisible());
  QWidget* screen = gate->forcedScreen();
  EXPECT_TRUE(screen->isVisible());
  EXPECT_EQ(labelText(screen, "ForceUpdateNotes"), "Fixes\nFaster start");
  {
    // The screen pointer was taken before the switch, so these texts come from one screen that
    // follows the language.
    LanguageScope english(false);
    EXPECT_EQ(labelText(screen, "ForceUpdateTitle"), "A new version is required");
    EXPECT_EQ(labelText(screen, "ForceUpdateMessage"),
              "Lumora 3.0.6 is out. Please update to keep studying — it only takes a minute.");
    EXPECT_EQ(labelText(screen, "ForceUpdateFooter"), "This version can no longer be used.");
    EXPECT_EQ(screen->findChild<QAbstractButton*>("ForceUpdateDownload")->text(), "Download the update");
    saveShot(root, {900, 640}, "force_update_screen_en.png");
    saveShot(root, {1920, 1080}, "force_update_screen_smart_board_en.png");
  }
  {
    LanguageScope hindi(true);
    EXPECT_EQ(labelText(screen, "ForceUpdateTitle"), "नया वर्जन ज़रूरी है");
    EXPECT_EQ(labelText(screen, "ForceUpdateMessage"),
              "Lumora 3.0.6 आ गया है। पढ़ाई जारी रखने के लिए अपडेट करें — एक मिनट लगेगा।");
    EXPECT_EQ(labelText(screen, "ForceUpdateFooter"), "यह पुराना वर्जन अब नहीं चलेगा।");
    EXPECT_EQ(screen->findChild<QAbstractButton*>("ForceUpdateDownload")->text(), "अपडेट डाउनलोड करें");
    saveShot(root, {900, 640}, "force_update_screen_hi.png");
    saveShot(root, {1920, 1080}, "force_update_screen_smart_board_hi.png");
  }

  // Both language scopes have ended by now; the address comes from the offer and does not depend
  // on them.
  QTest::mouseClick(screen->findChild<QAbstractButton*>("ForceUpdateDownload"), Qt::LeftButton);
  ASSERT_EQ(m_launcher->opened.size(), 1u);
  EXPECT_EQ(m_launcher->opened[0], QUrl("https://x.test/3.0.6.exe"));

  // A new routed page stays behind the notice.
  auto* next = new QLabel("next page");
  // Swapping the child must not lift the block, or moving to another page would get round the
  // notice.
  gate->setChild(next);
  lumora::test::drainEvents();
  EXPECT_TRUE(gate->isForced());
  EXPECT_FALSE(next->isVisible());
}

// The gate drops notes made only of spaces, whereas the banner appends them as they are.
TEST_F(ForceUpdateGateTest, BlankNotesGiveNoNotesBox) {
  publish({{"windowsVersion", "3.0.6"},
           {"windowsUrl", "https://x.test/a"},
           {"mandatory", true},
           {"notes", "  "}});
  ForceUpdateGate gate(loadedContainer(), new QLabel("page"));
  // The flag alone forces the update here, with no minimum given. The check must hold before the
  // notice is searched.
  ASSERT_TRUE(gate.isForced());
  EXPECT_EQ(gate.forcedScreen()->findChild<QWidget*>("ForceUpdateNotesBox"), nullptr);
}
