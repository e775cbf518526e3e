/*
 * Drives the school edit form and compares what the page shows with the school document and audit
 * trail left behind. A test stores a school and opens it as super administrator, changes fields on
 * the page, saves, and then reads the stored copy back. Saving and picking are asynchronous, so
 * the helpers or the tests wait for them before checking. Images come from the fixture's file
 * selector, whose answer must be set before a pick starts.
 */
#include "core/school_context/data/india_location_registry.h"
#include "core/school_context/data/india_locations.h"
#include "shared/widgets/common_primary_button.h"
#include "shared/widgets/form_field.h"
#include "shared/widgets/select_box.h"

#include "schools_fixture.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace schools_test;
using EditField = EditSchoolPage::Field;
using EditImage = EditSchoolPage::ImageSlot;

namespace {

class EditSchoolPageTest : public SchoolsFixture {
 protected:
  // The school has to be stored before the page opens, because the form is filled from it.
  // GoogleTest's ASSERT macros can't be used in a function that returns a value, so this one may
  // return null and the caller must assert the pointer.
  EditSchoolPage* openEdit(const School& school) {
    putSchool(school);
    signInMember("superAdmin", "hq");
    openSchoolPages("/schools/" + school.id + "/edit");
    EditSchoolPage* page = top<EditSchoolPage>();
    EXPECT_TRUE(page);
    if (page) EXPECT_TRUE(spinUntil([page] { return page->isLoaded(); }));
    return page;
  }
  // Presses "Save Changes" and waits for the save to end.
  void save(EditSchoolPage* page) {
    // The wait ends for a refused save just as for a finished one, so the caller must check the
    // outcome itself. The drained events let the snack bar and a change of page take effect first.
    page->_save();
    EXPECT_TRUE(spinUntil([page] { return !page->isSaving(); }));
    drainEvents();
  }
  // Creates a file of exactly `size` bytes and makes it the answer of the file selector. The bytes
  // are all 'x', so only size and name matter to these tests. The answer stays in place until it
  // is set again.
  QString pickFile(const QString& name, qint64 size) {
    const QString path = freshDir("edit_images") + "/" + name;
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(size, 'x'));
    f.close();
    selector->answer = path;
    return path;
  }
  // Turns "no error" into an empty string, so that the case tables can use "" for a field that
  // passes.
  static QString error(EditSchoolPage* page, EditField which) {
    const auto e = page->field(which)->error();
    return e ? e->text() : QString();
  }
};

}  // namespace

TEST_F(EditSchoolPageTest, AnyRoleButSuperAdminSeesOnlyTheRefusalAlsoPastTheGuard) {
  putSchool(sampleSchool("s1", "Alpha School"));
  // The guard lets NGO administrators through to the edit page.
  signInMember("ngoAdmin", "office");
  // The route opens for this role, so the refusal checked below comes from the page itself.
  openSchoolPages("/schools/s1/edit");
  EditSchoolPage* page = top<EditSchoolPage>();
  ASSERT_TRUE(page);
  EXPECT_TRUE(page->showsRefusal());
  EXPECT_EQ(page->messageText(), "Super Admin only");
  AppLocale::setHindi(true);
  EXPECT_EQ(page->messageText(), "केवल Super Admin");
  // The school exists in the database, yet a refused user's page must not have loaded it into the
  // form.
  EXPECT_FALSE(page->isLoaded());
}

TEST_F(EditSchoolPageTest, TheFormIsFilledOnceAndOnlyTheNameAndUdiseAreChecked) {
  School s = sampleSchool("s1", "Alpha School");
  s.website = "https://alpha.in";
  EditSchoolPage* page = openEdit(s);
  ASSERT_TRUE(page);
  EXPECT_TRUE(page->showsForm());
  EXPECT_EQ(page->text(EditField::schoolName), "Alpha School");
  EXPECT_EQ(page->text(EditField::website), "https://alpha.in");
  EXPECT_EQ(page->text(EditField::schoolPhone), "");
  EXPECT_EQ(page->stateBox()->value(), std::optional<QString>("Uttar Pradesh"));
  // A later change of the document leaves the form as it is.
  page->setText(EditField::schoolName, "Typed Name");
  School changed = s;
  changed.name = "Changed Elsewhere";
  putSchool(changed);
  // Gives the changed document time to reach the page; without this the next check would pass
  // before anything could have overwritten the typed name.
  drainEvents();
  EXPECT_EQ(page->text(EditField::schoolName), "Typed Name");

  struct Case {
    QString name;
    QString udise;
    QString nameError;
    QString udiseError;
  };
  // A UDISE code needs exactly 11 digits: the first case has 10, the second 12, and the third has
  // 11 characters that are letters. The last has a valid code and a name of blanks only, which
  // counts as missing.
  const Case cases[] = {
      {"Alpha", "1234567890", "", "Valid UDISE"},
      {"Alpha", "123456789012", "", "Valid UDISE"},
      {"Alpha", "abcdefghijk", "", "Valid UDISE"},
      {"   ", "09120100999", "Required", ""},
  };
  for (const Case& c : cases) {
    page->setText(EditField::schoolName, c.name);
    page->setText(EditField::udiseCode, c.udise);
    page->setText(EditField::principalEmail, "not an email");  // no check of its own
    save(page);
    EXPECT_EQ(error(page, EditField::schoolName), c.nameError) << c.udise.toStdString();
    EXPECT_EQ(error(page, EditField::udiseCode), c.udiseError) << c.udise.toStdString();
    // "Changed Elsewhere" is the name stored above. A save that slipped through would have
    // replaced it with the name of the case.
    EXPECT_EQ(storedSchool("s1").name, "Changed Elsewhere") << c.udise.toStdString();
  }
  EXPECT_TRUE(auditTrail().isEmpty());
}

TEST_F(EditSchoolPageTest, ASaveWritesTheFormKeepsWhatItMustAndGoesBack) {
  School s = sampleSchool("s1", "Alpha School");
  s.schoolType = SchoolType::private_;
  s.schoolCategory = SchoolCategory::secondary;
  s.schoolPhone = "0562-222222";
  s.website = "https://alpha.in";
  s.state = "Atlantis";  // not in the state list
  s.district = "Old Town";
  s.tehsil = "Harbour";
  s.logoUrl = "https://old/logo.png";
  EditSchoolPage* page = openEdit(s);
  ASSERT_TRUE(page);
  // A state outside the list can't be shown as a choice, so the box is empty. The save must still
  // keep "Atlantis", together with its district and tehsil, and not write the empty choice.
  EXPECT_EQ(page->stateBox()->value(), std::nullopt);
  page->setText(EditField::schoolName, "  Alpha Public School ");
  // Blank and emptied optional fields don't erase what is stored: the old phone number and website
  // are expected back after the save.
  page->setText(EditField::schoolPhone, "  ");
  page->setText(EditField::website, "");
  page->setText(EditField::village, " Rampur Kalan ");
  save(page);
  // Read from the router's view and not from the page, because a successful save leaves the edit
  // page.
  EXPECT_EQ(snack(router->view()), "School updated");
  EXPECT_EQ(location(), "/schools/s1");

  const School stored = storedSchool("s1");
  EXPECT_EQ(stored.name, "Alpha Public School");
  EXPECT_EQ(stored.udiseCode, s.udiseCode);  // unchanged, and its own document is no conflict
  EXPECT_EQ(stored.schoolPhone, std::optional<QString>("0562-222222"));
  EXPECT_EQ(stored.website, std::optional<QString>("https://alpha.in"));
  EXPECT_EQ(stored.village, "Rampur Kalan");
  // The village is trimmed and also written as the city; in the same way the tehsil is repeated as
  // the block below.
  EXPECT_EQ(stored.city, "Rampur Kalan");
  EXPECT_EQ(stored.state, "Atlantis");
  EXPECT_EQ(stored.district, "Old Town");
  EXPECT_EQ(stored.tehsil, "Harbour");
  EXPECT_EQ(stored.block, "Harbour");
  EXPECT_EQ(stored.schoolType, SchoolType::private_);
  EXPECT_EQ(stored.schoolCategory, SchoolCategory::secondary);
  EXPECT_EQ(stored.logoUrl, std::optional<QString>("https://old/logo.png"));
  EXPECT_EQ(stored.updatedByName, std::optional<QString>("Ravi Kumar"));
  ASSERT_EQ(auditTrail().size(), 1);
  EXPECT_EQ(auditTrail().first().first, "update_school");
}

TEST_F(EditSchoolPageTest, ANewStateAsksForDistrictAndTehsilBeforeAnythingIsSaved) {
  EditSchoolPage* page = openEdit(sampleSchool("s1", "Alpha School"));
  ASSERT_TRUE(page);
  const QString state = "Maharashtra";
  ASSERT_TRUE(page->stateBox()->choose(state));
  // District and tehsil belong to the old state, so choosing another state must clear both.
  EXPECT_EQ(page->chosenDistrict(), std::nullopt);
  EXPECT_EQ(page->chosenTehsil(), std::nullopt);
  // Either form of "nothing to choose" passes: a disabled box or an empty list. Only an enabled
  // box that still offers values fails.
  EXPECT_FALSE(page->tehsilBox()->isEnabled() && !page->tehsilBox()->values().isEmpty());
  save(page);
  const QString district = IndiaLocationRegistry::districts(state).value(0);
  ASSERT_TRUE(page->districtBox()->choose(district));
  save(page);
  // Stands for both saves above, the one with only a state and the one with state and district:
  // had either gone through, the stored state would be Maharashtra.
  EXPECT_EQ(storedSchool("s1").state, "Uttar Pradesh");
  EXPECT_TRUE(auditTrail().isEmpty());
  ASSERT_TRUE(page->tehsilBox()->choose(IndiaLocationRegistry::tehsils(state, district).value(0)));
  save(page);
  EXPECT_EQ(storedSchool("s1").state, state);
  EXPECT_EQ(storedSchool("s1").district, district);
}

TEST_F(EditSchoolPageTest, AUdiseOfAnotherSchoolIsRefusedInRed) {
  School other = sampleSchool("s2", "Beta School");
  other.udiseCode = "09120100777";
  putSchool(other);
  EditSchoolPage* page = openEdit(sampleSchool("s1", "Alpha School"));
  ASSERT_TRUE(page);
  // The blanks make the text 13 characters long, so it reaches the check for duplicates only if it
  // is trimmed first. The field itself keeps the text as typed, as the last check shows.
  page->setText(EditField::udiseCode, " 09120100777 ");
  save(page);
  EXPECT_EQ(snack(page), "UDISE already used");
  EXPECT_EQ(AppSnackBar::current(page)->background(), AppColors::color(AppColors::danger));
  EXPECT_NE(storedSchool("s1").udiseCode, "09120100777");
  EXPECT_TRUE(page->isVisible());
  EXPECT_EQ(page->text(EditField::udiseCode), " 09120100777 ");
}

TEST_F(EditSchoolPageTest, PickedImagesAreUploadedAndAnImageOverTheBrandingLimitIsRefused) {
  School s = sampleSchool("s1", "Alpha School");
  s.logoUrl = "https://old/logo.png";
  s.bannerUrl = "https://old/banner.png";
  EditSchoolPage* page = openEdit(s);
  ASSERT_TRUE(page);

  // A cancelled pick changes nothing.
  selector->answer = std::nullopt;
  page->_pickImage(EditImage::logo);
  drainEvents();
  EXPECT_FALSE(page->image(EditImage::logo));

  // One byte more than 3 MB (3 × 1024 × 1024 = 3,145,728). The pick itself is accepted; the limit
  // is applied when the form is saved.
  pickFile("big.png", 3'145'729);
  page->_pickImage(EditImage::logo);
  ASSERT_TRUE(spinUntil([page] { return page->image(EditImage::logo).has_value(); }));
  save(page);
  EXPECT_EQ(snack(page), "Image max 3 MB.");
  EXPECT_EQ(storedSchool("s1").logoUrl, std::optional<QString>("https://old/logo.png"));
  EXPECT_EQ(storedSchool("s1").bannerUrl, std::optional<QString>("https://old/banner.png"));

  // Exactly 3 MB is still allowed.
  pickFile("logo.png", 3'145'728);
  page->_pickImage(EditImage::logo);
  // The oversized image is still held from the earlier pick, so has_value() would be true at once.
  // Waiting for the new size proves that the image was replaced.
  ASSERT_TRUE(spinUntil([page] { return page->image(EditImage::logo)->size() == 3'145'728; }));
  pickFile("banner.jpg", 2048);
  page->_pickImage(EditImage::banner);
  ASSERT_TRUE(spinUntil([page] { return page->image(EditImage::banner).has_value(); }));
  save(page);
  EXPECT_EQ(snack(router->view()), "School updated");
  const School stored = storedSchool("s1");
  ASSERT_TRUE(stored.logoUrl && stored.bannerUrl);
  // The picked file was "logo.png", but the address holds "logo.jpg": the stored name doesn't
  // follow the name of the picked file.
  EXPECT_TRUE(stored.logoUrl->contains("logo.jpg")) << stored.logoUrl->toStdString();
  EXPECT_TRUE(stored.bannerUrl->contains("banner.jpg")) << stored.bannerUrl->toStdString();
  EXPECT_EQ(await(cloudApp->storage().getBytes("schools/s1/branding/banner.jpg")).size(), 2048);
}
