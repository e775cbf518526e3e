// The NGO's public programme pages, part two: the project gallery, the document center, feedback, the
// map and the hub that leads to every programme page, as a visitor and as an administrator use them.
#include "ngo_ecosystem_fixture.h"

#include "core/cloud/cloud_app_provider.h"
#include "cloud/cloud_app.h"
#include "cloud/cloud_exception.h"
#include "core/l10n/app_locale.h"
#include "core/routing/presentation/app_router.h"
#include "core/routing/presentation/app_screens.h"
#include "features/ngo_ecosystem/presentation/ngo_ecosystem_look.h"
#include "features/ngo_ecosystem/presentation/pages/ngo_ecosystem_hub_page.h"
#include "features/ngo_ecosystem/presentation/pages/ngo_map_page.h"
#include "features/ngo_ecosystem/presentation/pages/project_gallery_page.h"
#include "features/ngo_ecosystem/presentation/pages/public_document_center_page.h"
#include "features/ngo_ecosystem/presentation/pages/public_feedback_page.h"
#include "kit/clock.h"
#include "kit/router.h"
#include "shared/widgets/app_chip.h"
#include "shared/widgets/app_list_tile.h"
#include "shared/widgets/brand_text.h"
#include "shared/widgets/common_primary_button.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/segmented_choice.h"
#include "shared/widgets/text_area.h"
#include "shared/widgets/text_field.h"

#include "support/snack_bars.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>

namespace {

using namespace ngo_ecosystem_test;

// The tests open one page in a window, act on its widgets and then compare what the page shows
// with the stored documents. Strings are in Hindi unless a test switches the language.
class NgoProgrammePages : public NgoPageTest {
 protected:
  QString snack() const { return snackText(window.get()); }
  // The program's own client, under the rules.
  cloud::Firestore& clientDb() { return read(cloudAppProvider).firestore(); }
};

// --- gallery ---

TEST_F(NgoProgrammePages, AVisitorSeesTheSamplesUnderTheHeadingAndCannotPublish) {
  auto* page = open<ProjectGalleryPage>();
  EXPECT_TRUE(page->showsSamples());
  // The button is left out for a visitor, not just disabled.
  EXPECT_EQ(page->addButton(), nullptr);
  auto* heading = page->findChild<AppText*>("galleryHeading");
  ASSERT_TRUE(heading);
  EXPECT_EQ(heading->text(), "आपका दान कहाँ उपयोग हुआ");
  ASSERT_EQ(page->cards().size(), 3);
  EXPECT_EQ(page->cards()[0].title, "स्मार्ट कक्षा स्थापित");
  EXPECT_EQ(page->cards()[2].category, "Environment");
  // The samples are not laid out in the grid, which belongs to stored entries. Its absence is a
  // second sign that nothing was loaded.
  EXPECT_EQ(page->findChild<QWidget*>("galleryGrid"), nullptr);

  // The store refuses by itself with a runtime_error. The write below goes past the store, so the
  // CloudException there comes from the cloud.
  EXPECT_THROW(await(store().addGalleryItem(ProjectGalleryPage::addedItem())), std::runtime_error);
  // The rules agree: a visitor's own write is refused too.
  const cloud::CollectionReference gallery = clientDb().collection("ngos/ngo_001/gallery");
  EXPECT_THROW(await(gallery.add(ProjectGalleryPage::addedItem().toFirestore())), cloud::CloudException);
  EXPECT_TRUE(docs("ngos/ngo_001/gallery").empty());
}

TEST_F(NgoProgrammePages, AnAdministratorsUpdateReplacesTheSamplesWithTheOneStoredEntry) {
  // The language is switched before the page opens, so the button is already built with its
  // English label.
  AppLocale::setHindi(false);
  signInNgo();
  auto* page = open<ProjectGalleryPage>();
  ASSERT_TRUE(page->addButton());
  EXPECT_EQ(page->addButton()->text(), "Add Update");
  click(page->addButton());
  // The samples go when the stored entry arrives through the live list, some time after the press,
  // so the test has to wait for it.
  ASSERT_TRUE(spinUntil([page] { return !page->showsSamples(); }));
  EXPECT_EQ(snack(), "Gallery updated");
  const std::vector<cloud::DocumentSnapshot> saved = docs("ngos/ngo_001/gallery");
  ASSERT_EQ(saved.size(), 1u);
  // The document is read back through the record, which also shows that what the button writes can
  // be read.
  const GalleryItem stored = GalleryItem::fromFirestore(saved[0].id(), saved[0].data());
  EXPECT_EQ(stored.title, "Scholarship Distribution");
  EXPECT_EQ(stored.titleHi, "छात्रवृत्ति वितरण");
  EXPECT_EQ(stored.mediaType, GalleryMediaType::update);
  EXPECT_EQ(stored.category, "Scholarship");
  EXPECT_FALSE(stored.mediaUrl.has_value());
  // One card and not four: the samples are replaced by the stored entry, not extended by it.
  ASSERT_EQ(page->cards().size(), 1);
  EXPECT_EQ(page->cards()[0].title, "Scholarship Distribution");
  EXPECT_TRUE(page->findChild<QWidget*>("galleryGrid"));
  EXPECT_EQ(page->findChild<AppText*>("galleryHeading"), nullptr);
  // The button can be used again once the write is done.
  EXPECT_TRUE(page->addButton()->isEnabled());
}

TEST_F(NgoProgrammePages, GalleryCardsShowTheirMediaIconTheLanguagesTitleAndCutLongDescriptions) {
  // Eight repeats make the text far longer than a card can show, so it has to be cut.
  const QString longText = QString("Classrooms were painted, benches repaired and new books arrived. ").repeated(8);
  // The three dates run backwards from 3 March. The newest entry comes first, so the cards keep
  // the order in which they are written here.
  put("gallery", {{"title", "Camp video"}, {"titleHi", ""}, {"mediaType", "video"}, {"description", longText},
                  {"publishedAt", at(2026, 3, 3)}});
  put("gallery", {{"title", "Photo"}, {"titleHi", "फ़ोटो"}, {"mediaType", "photo"}, {"description", "One"},
                  {"publishedAt", at(2026, 3, 2)}});
  put("gallery", {{"title", "Update"}, {"titleHi", "अपडेट"}, {"mediaType", "update"}, {"description", "Two"},
                  {"mediaUrl", "https://example.org/x.jpg"}, {"publishedAt", at(2026, 3, 1)}});
  auto* page = open<ProjectGalleryPage>();
  ASSERT_TRUE(spinUntil([page] { return page->cards().size() == 3; }));
  const QList<ProjectGalleryPage::Card> cards = page->cards();
  EXPECT_EQ(cards[0].mediaIcon, AppIcons::playArrow);
  EXPECT_EQ(cards[1].mediaIcon, AppIcons::image);
  // An update shares the picture icon with a photo. Only the video has an icon of its own here.
  EXPECT_EQ(cards[2].mediaIcon, AppIcons::image);
  // In Hindi the Hindi title shows, an empty one too.
  EXPECT_EQ(cards[0].title, "");
  EXPECT_EQ(cards[1].title, "फ़ोटो");
  const QList<BrandText*> descriptions = page->findChildren<BrandText*>("galleryDescription");
  ASSERT_EQ(descriptions.size(), 3);
  // shownLines() gives the lines left after the cut: two, the last one ending in the ellipsis
  // character U+2026.
  const QStringList lines = descriptions[0]->shownLines();
  ASSERT_EQ(lines.size(), 2);
  EXPECT_TRUE(lines.last().endsWith(QChar(0x2026))) << lines.last().toStdString();
  // The two-column grid: tiles 0.85 as wide as high, side by side.
  const QList<QWidget*> tiles = page->findChildren<QWidget*>("galleryCard");
  ASSERT_EQ(tiles.size(), 3);
  // The first two tiles share a row and the third starts the next one, which is what two columns
  // look like with three tiles.
  EXPECT_EQ(tiles[0]->y(), tiles[1]->y());
  EXPECT_GT(tiles[2]->y(), tiles[0]->y());
  EXPECT_NEAR(double(tiles[0]->width()) / tiles[0]->height(), 0.85, 0.01);
  // No media link is shown anywhere.
  for (const AppText* text : page->findChildren<AppText*>()) EXPECT_FALSE(text->text().contains("example.org"));
}

// --- documents ---

TEST_F(NgoProgrammePages, WithoutStoredDocumentsTheFiveDefaultsOfThisYearAreListedAndNamedWhenTapped) {
  AppLocale::setHindi(false);
  // The defaults carry the current year, so the clock is fixed in 2026 before the page is built.
  // Otherwise the expected "Year 2026" would hold for one year only.
  kit::ScopedFakeClock clock;
  clock.clock.setNowMicros(kit::LocalDateTime(2026, 7, 1, 10).toUtcMicros());
  auto* page = open<PublicDocumentCenterPage>();
  ASSERT_TRUE(page->showsDefaults());
  QStringList titles;
  for (AppListTile* card : page->cards()) {
    titles << card->titleText();
    EXPECT_EQ(card->lineText(0), "Year 2026");
  }
  EXPECT_EQ(titles, QStringList({"NGO Registration Certificate", "12A Certificate", "80G Certificate", "Audit Report",
                                 "Annual Report"}));
  // The fourth default is the audit report. The tap opens no file: it shows a message with the
  // document's name.
  click(page->cards()[3]);
  EXPECT_EQ(snack(), "Download: Audit Report (upload via NGO Admin)");
}

TEST_F(NgoProgrammePages, StoredDocumentsFallBackToTheirKindsLabelAndToOfficialDocument) {
  // The ids "a", "b" and "c" fix the order of the cards. The first document has an empty title, so
  // its card shows the label of its kind.
  put("public_documents", {{"docType", "certificate80G"}, {"title", ""}, {"year", 2024}}, "a");
  // Without a year the second line says "Official document" and not a year of 0.
  put("public_documents", {{"docType", "auditReport"}, {"title", "Audit 2023-24"}}, "b");
  // The unknown kind "pamphlet" reads as the annual report. The card still shows its own title,
  // "Brochure", but the message after a tap names the kind, so it says "Annual Report".
  put("public_documents", {{"docType", "pamphlet"}, {"title", "Brochure"}, {"year", 2025}}, "c");
  auto* page = open<PublicDocumentCenterPage>();
  ASSERT_TRUE(spinUntil([page] { return page->cards().size() == 3; }));
  EXPECT_FALSE(page->showsDefaults());
  const QList<AppListTile*> cards = page->cards();
  EXPECT_EQ(cards[0]->titleText(), "80G Certificate");
  EXPECT_EQ(cards[0]->lineText(0), "Year 2024");
  EXPECT_EQ(cards[1]->titleText(), "Audit 2023-24");
  EXPECT_EQ(cards[1]->lineText(0), "Official document");
  EXPECT_EQ(cards[2]->titleText(), "Brochure");
  click(cards[2]);
  EXPECT_EQ(snack(), "Download: Annual Report (upload via NGO Admin)");
}

// --- feedback ---

TEST_F(NgoProgrammePages, AMessageAloneIsStoredOpenAndListedFirstWhileNameAndContactStay) {
  signInNgo();
  // The stored complaint is dated January 2026, so the message sent below is newer and must be
  // listed above it.
  put("feedback", {{"type", "complaint"}, {"message", "Earlier"}, {"status", "resolved"},
                   {"submitterName", "Ravi"}, {"submitterContact", "9000000001"}, {"submittedAt", at(2026, 1, 1)}});
  auto* page = open<PublicFeedbackPage>();
  ASSERT_TRUE(page->showsList());
  ASSERT_TRUE(spinUntil([page] { return page->rows().size() == 1; }));
  EXPECT_EQ(page->rows()[0].subtitle, "complaint · resolved");
  EXPECT_EQ(page->rows()[0].chip->text(), "resolved");
  EXPECT_EQ(page->rows()[0].chip->chipOptions().accent, NgoLook::feedbackResolved);

  page->messageField()->setText("More books please");
  // "Submit" waits for its write: a second press cannot send the message twice.
  cloudApp->faults().setDelay(std::chrono::milliseconds(300));
  page->submitButton()->click();
  // This is checked straight after the press, before the test waits for the write.
  EXPECT_FALSE(page->submitButton()->isEnabled());
  ASSERT_TRUE(spinUntil([page] { return page->rows().size() == 2; }));
  // The delay is taken back so that the later writes of this test are not slowed down.
  cloudApp->faults().setDelay(std::chrono::milliseconds(0));
  EXPECT_EQ(snack(), "Thank you — we will respond soon");
  // Sending empties the message field alone. The name and the contact are kept for the next
  // message, as the second round below shows.
  EXPECT_EQ(page->messageField()->text(), "");
  // The new document is looked up by its message, because its place among the documents is not
  // known. If it is missing, an empty record comes back and the comparison of the message fails.
  const PublicFeedback newest = [&] {
    for (const cloud::DocumentSnapshot& d : docs("ngos/ngo_001/feedback")) {
      if (d.data().value("message") == cloud::Value("More books please")) return PublicFeedback::fromFirestore(d.data());
    }
    return PublicFeedback{};
  }();
  EXPECT_EQ(newest.message, "More books please");
  // No type was chosen, so the form sends its preset one.
  EXPECT_EQ(newest.type, FeedbackType::feedback);
  EXPECT_EQ(newest.status, FeedbackStatus::open);
  // Name and contact are optional: left empty, they are stored as empty text and do not stop the
  // message.
  EXPECT_EQ(newest.submitterName, "");
  EXPECT_EQ(newest.submitterContact, "");
  EXPECT_EQ(page->rows()[0].message, "More books please");
  EXPECT_EQ(page->rows()[0].subtitle, "feedback · open");
  EXPECT_EQ(page->rows()[0].chip->chipOptions().accent, NgoLook::feedbackOpen);
  EXPECT_TRUE(page->submitButton()->isEnabled());

  // A second message under the same name and type.
  click(page->typeChoice()->segmentButton("suggestion"));
  page->nameField()->setText("Asha");
  page->contactField()->setText("asha@mail.in");
  page->messageField()->setText("Thanks");
  click(page->submitButton());
  ASSERT_TRUE(spinUntil([page] { return page->rows().size() == 3; }));
  EXPECT_EQ(page->nameField()->text(), "Asha");
  EXPECT_EQ(page->contactField()->text(), "asha@mail.in");
  EXPECT_EQ(page->typeChoice()->selected(), "suggestion");
  EXPECT_EQ(page->rows()[0].subtitle, "suggestion · open");
  // Who sent a submission is never shown.
  for (const QWidget* row : page->findChildren<QWidget*>("feedbackRow")) {
    QStringList shown;
    // A row may hold its texts in either kind of label, so both are collected. The line break
    // between them keeps two neighbouring texts from forming a hidden word together.
    for (const AppText* t : row->findChildren<AppText*>()) shown << t->text();
    for (const BrandText* t : row->findChildren<BrandText*>()) shown << t->text();
    // The first two belong to the stored complaint and the last two to the message just sent, so
    // old and new rows are both covered.
    for (const char* hidden : {"Ravi", "9000000001", "Asha", "asha@mail.in"})
      EXPECT_FALSE(shown.join('\n').contains(hidden)) << hidden;
  }
}

TEST_F(NgoProgrammePages, AnEmptyMessageStoresNothingAndNamesTheField) {
  auto* page = open<PublicFeedbackPage>();
  // A visitor gets the form without the list of submissions.
  EXPECT_FALSE(page->showsList());
  // The name is filled in so that the message is the one thing missing, and the error must appear
  // on that field.
  page->nameField()->setText("Asha");
  click(page->submitButton());
  ASSERT_TRUE(page->messageField()->error().has_value());
  EXPECT_EQ(page->messageField()->error()->text(), "संदेश लिखें");
  // Waiting events are handled first. A write started by mistake would then have had its chance to
  // arrive before the collection is checked.
  drainEvents();
  EXPECT_TRUE(docs("ngos/ngo_001/feedback").empty());
  EXPECT_EQ(snack(), "");

  // A visitor's message is stored all the same; the check's message goes with the next try.
  page->messageField()->setText("Good work");
  click(page->submitButton());
  ASSERT_TRUE(spinUntil([this] { return docs("ngos/ngo_001/feedback").size() == 1; }));
  // The error of the first try must be gone after a valid one, or the field would still look wrong
  // after the message was sent.
  EXPECT_FALSE(page->messageField()->error().has_value());
  ASSERT_TRUE(spinUntil([page] { return page->messageField()->text().isEmpty(); }));
}

TEST_F(NgoProgrammePages, OnlyTheTenNewestSubmissionsAreListedWithTheirStatesColour) {
  signInNgo();
  // The states take turns by i % 3: message 1 is in progress, 2 resolved, 3 open, and so on. Each
  // state and its colour therefore appears among the ten rows.
  const char* states[] = {"open", "inProgress", "resolved"};
  // Eleven messages are one more than the page lists. The oldest, "Message 1", has to drop out,
  // which leaves 11 down to 2.
  for (int i = 1; i <= 11; ++i) {
    put("feedback", {{"message", QString("Message %1").arg(i)}, {"status", states[i % 3]},
                     {"submittedAt", at(2026, 1, i)}});
  }
  auto* page = open<PublicFeedbackPage>();
  ASSERT_TRUE(spinUntil([page] { return !page->rows().isEmpty(); }));
  ASSERT_EQ(page->rows().size(), 10);
  EXPECT_EQ(page->rows().first().message, "Message 11");
  EXPECT_EQ(page->rows().last().message, "Message 2");
  for (const PublicFeedbackPage::Row& row : page->rows()) {
    // The chip shows the stored name of the state, so its text can be used to pick the colour it
    // should have.
    const QString state = row.chip->text();
    const QRgb expected = state == "open"         ? NgoLook::feedbackOpen
                          : state == "inProgress" ? NgoLook::feedbackInProgress
                                                  : NgoLook::feedbackResolved;
    EXPECT_EQ(row.chip->chipOptions().accent, expected) << state.toStdString();
    EXPECT_TRUE(row.subtitle.endsWith(" · " + state)) << row.subtitle.toStdString();
  }
}

// --- map ---

TEST_F(NgoProgrammePages, AnAdministratorsOpeningPlacesTheThreeDefaultSitesOnce) {
  signInNgo();
  // The first opening finds an empty map and places the sites. The second finds them stored and
  // must not add three more.
  for (int opening = 0; opening < 2; ++opening) {
    auto* page = open<NgoMapPage>();
    ASSERT_TRUE(spinUntil([page] { return page->rows().size() == 3; }));
    EXPECT_FALSE(page->showsProgress());
    // A second seeding would arrive a little later than the rows, so waiting events are handled
    // before the documents are counted.
    drainEvents();
    EXPECT_EQ(docs("ngos/ngo_001/map_locations").size(), 3u);
    QStringList names;
    for (const NgoMapPage::Row& row : page->rows()) names << row.name;
    names.sort();
    EXPECT_EQ(names, QStringList({"Govt. Sr. Sec. School Morvashi", "Smart Classroom Project Kavrali",
                                  "Tree Plantation Site Sindola"}));
    // The page is closed before the next round so that the second opening starts with a new one.
    window.reset();
    drainEvents();
  }
}

TEST_F(NgoProgrammePages, AVisitorsOpeningOfAnEmptyMapWritesNothingAndKeepsTheProgress) {
  auto* page = open<NgoMapPage>();
  // The page gets time to try a write before the test checks that there was none.
  drainEvents(20);
  // An empty map keeps showing progress, because a visitor's opening cannot fill it.
  EXPECT_TRUE(page->showsProgress());
  EXPECT_TRUE(page->rows().isEmpty());
  EXPECT_TRUE(docs("ngos/ngo_001/map_locations").empty());
  // As in the gallery, the refusal is tested twice: here in the store, and below as a direct write
  // that the cloud refuses.
  EXPECT_THROW(await(store().seedDefaultLocations()), std::runtime_error);
  const cloud::CollectionReference map = clientDb().collection("ngos/ngo_001/map_locations");
  const cloud::Map place{{"name", "Mine"}, {"latitude", 1.0}, {"longitude", 2.0}};
  EXPECT_THROW(await(map.add(place)), cloud::CloudException);
  EXPECT_TRUE(docs("ngos/ngo_001/map_locations").empty());
}

TEST_F(NgoProgrammePages, ASitesCoordinatesShowWithFourDecimalsAndItsLinkIsCopied) {
  put("map_locations", {{"name", "Jaipur School"}, {"type", "project"}, {"latitude", 26.9}, {"longitude", 75.8}}, "a");
  // This site has no type and no latitude. It reads as a school at latitude 0, and the page still
  // lists it.
  put("map_locations", {{"name", "Untyped"}, {"longitude", 74.5}}, "b");
  // Whole numbers are accepted as coordinates and shown with four decimals, like the others.
  put("map_locations", {{"name", "Grove"}, {"type", "plantation"}, {"latitude", 27}, {"longitude", 74}}, "c");
  // The clipboard gets a known text first, so a link left from an earlier run cannot make the test
  // pass.
  QGuiApplication::clipboard()->setText("before");
  auto* page = open<NgoMapPage>();
  ASSERT_TRUE(spinUntil([page] { return page->rows().size() == 3; }));
  const QList<NgoMapPage::Row> rows = page->rows();
  EXPECT_EQ(rows[0].icon, AppIcons::construction);
  EXPECT_EQ(rows[0].subtitle, "Project · 26.9000, 75.8000");
  EXPECT_EQ(rows[1].icon, AppIcons::school);
  EXPECT_EQ(rows[1].subtitle, "School · 0.0000, 74.5000");
  EXPECT_EQ(rows[2].icon, AppIcons::park);
  EXPECT_EQ(rows[2].subtitle, "Plantation · 27.0000, 74.0000");
  click(rows[0].copy);
  const QString link = QGuiApplication::clipboard()->text();
  // The link does not take the four decimals from the row: it says 26.9 where the row says
  // 26.9000.
  EXPECT_TRUE(link.contains("q=26.9,75.8")) << link.toStdString();
  const MapLocation stored{"Jaipur School", MapLocationType::project, 26.9, 75.8};
  // The page must build its link with mapsUrl() and the configured host, so the test builds the
  // same link from an equal record.
  EXPECT_EQ(link, stored.mapsUrl(deployment.mapSearchHost));
  EXPECT_EQ(snack(), "Google Maps link copied: " + link);
  EXPECT_EQ(docs("ngos/ngo_001/map_locations").size(), 3u);
}

// --- hub ---

class NgoHub : public NgoEcosystemTest {
 protected:
  // The window holds the router's view and goes first, then the router, and the waiting events
  // after both. The screen check and the language are shared by the whole program, so they are set
  // back for the next test. The base fixture comes last, because the router was built on its
  // container.
  void TearDown() override {
    window.reset();
    router.reset();
    drainEvents();
    ScreenEntries::setCheck({});
    AppLocale::setHindi(true);
    NgoEcosystemTest::TearDown();
  }
  NgoEcosystemHubPage* openHub() {
    router = createAppRouter(*container, buildAppRoutes(*container));
    // Without animations the page change is done once the waiting events are handled, so the hub
    // can be looked up right away.
    router->setAnimationsEnabled(false);
    window = showInWindow(router->view(), 1280, 720);
    router->go("/ngo_hub");
    drainEvents();
    return shownHub();
  }
  // The current page can be the hub itself or a widget around it, so both are tried. The result is
  // null when neither holds one, for example after a redirect.
  NgoEcosystemHubPage* shownHub() const {
    QWidget* current = router->currentPage();
    if (!current) return nullptr;
    if (auto* self = qobject_cast<NgoEcosystemHubPage*>(current)) return self;
    return current->findChild<NgoEcosystemHubPage*>();
  }
  QStringList rowRoutes(const NgoEcosystemHubPage* hub) const {
    QStringList out;
    // A row is named "hub:" and its route. Dropping the first four characters turns "hub:/donate"
    // into "/donate".
    for (const AppListTile* row : hub->rows()) out << row->objectName().mid(4);
    return out;
  }
  // The router is declared before the window, so the window is destroyed first even if TearDown()
  // does not reset them.
  std::shared_ptr<kit::AppRouter> router;
  std::unique_ptr<QWidget> window;
};

TEST_F(NgoHub, ThirteenRowsInTheirOrderInEitherLanguage) {
  // The check declares every screen built, so no row is hidden and the full order can be compared.
  ScreenEntries::setCheck([](const QString&) { return true; });
  NgoEcosystemHubPage* hub = openHub();
  ASSERT_TRUE(hub);
  EXPECT_EQ(rowRoutes(hub),
            QStringList({"/project_gallery", "/donor_leaderboard", "/impact_stories", "/project_adoption",
                         "/scholarship", "/documents", "/volunteers", "/ngo_events", "/ngo_map", "/feedback",
                         "/annual_report", "/donate", "/ngo_admin"}));
  QStringList hindi;
  for (const AppListTile* row : hub->rows()) hindi << row->titleText();
  EXPECT_EQ(hindi, QStringList({"प्रोजेक्ट गैलरी", "दाता लीडरबोर्ड", "प्रभाव कथाएँ", "प्रोजेक्ट गोद लें", "छात्रवृत्ति",
                                "दस्तावेज़ केंद्र", "स्वयंसेवक", "कार्यक्रम", "मानचित्र", "प्रतिक्रिया", "वार्षिक रिपोर्ट",
                                "दान करें", "एडमिन"}));
  auto* intro = hub->findChild<BrandText*>("hubIntro");
  ASSERT_TRUE(intro);
  EXPECT_EQ(intro->text(), "भारत का सबसे पारदर्शी NGO + स्कूल डिजिटल इकोसिस्टम");
  // The language changes while the hub is open. The same intro label is read again below, so the
  // texts must change in place and the label must not be replaced.
  AppLocale::setHindi(false);
  drainEvents();
  EXPECT_EQ(hub->rows().first()->titleText(), "Project Gallery");
  EXPECT_EQ(hub->rows().last()->titleText(), "NGO Admin");
  EXPECT_EQ(intro->text(), "India's Most Transparent NGO + School Digital Ecosystem");
}

TEST_F(NgoHub, ASignedOutVisitorOpensEveryBuiltRowButTheAdministrationAndComesBack) {
  NgoEcosystemHubPage* hub = openHub();
  ASSERT_TRUE(hub);
  // Only rows whose screen is built show.
  QStringList built;
  // The expected rows are worked out from the hub's own entries and the screens that are built, so
  // the test stays right when a screen is added.
  for (const NgoEcosystemHubPage::Entry& e : NgoEcosystemHubPage::entries()) {
    if (AppScreens::isBuilt(e.route.location())) built << e.route.location();
  }
  EXPECT_EQ(rowRoutes(hub), built);
  // The loop treats these two routes in a special way. Without them it would pass and leave those
  // cases untested.
  ASSERT_TRUE(built.contains("/donate"));
  ASSERT_TRUE(built.contains("/ngo_admin"));
  for (const QString& route : built) {
    SCOPED_TRACE(route.toStdString());
    // The row is looked up again in each round, because the hub may be another object after the
    // administration row.
    auto* row = hub->findChild<AppListTile*>("hub:" + route);
    ASSERT_TRUE(row);
    row->click();
    drainEvents();
    // A signed-out visitor is led away from the administration, so there may be no page to go back
    // from. The test returns by address instead and looks the hub up again, since the old pointer
    // may no longer hold.
    if (route == "/ngo_admin") {
      EXPECT_NE(router->currentLocation(), "/ngo_admin");
      router->go("/ngo_hub");
      drainEvents();
      hub = shownHub();
      ASSERT_TRUE(hub);
      continue;
    }
    // "Donate" opens the donation page for the NGO: no campaign or school in the query.
    EXPECT_EQ(router->currentLocation(), route);
    // The other rows put their page on top of the hub, so going back must be possible.
    ASSERT_TRUE(router->canPop());
    router->pop();
    drainEvents();
    EXPECT_EQ(router->currentLocation(), "/ngo_hub");
    // Going back must show the very same hub object and not a new one, which would have lost its
    // state.
    ASSERT_EQ(shownHub(), hub);
  }
}

}  // namespace
