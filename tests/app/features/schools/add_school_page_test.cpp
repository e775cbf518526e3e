/*
 * Drives the wizard that adds a school, from the role check through the three location steps and
 * the details form to the save and its dialogs. Most tests sign in as super administrator, walk to
 * the details, change one thing and then look at the message, the form or the server's documents.
 * The tests call the page's own step, submit and image methods as well as clicking, so that checks
 * behind a disabled or hidden button are reached too. Saves run against the test server, whose
 * function handlers some tests replace to force a refusal or an offline save. Two tests exercise
 * the directory search field alone.
 */
#include "core/audit/audit_log_service.h"
#include "core/school_context/data/india_location_registry.h"
#include "core/school_context/data/udise_directory_service.h"
#include "features/school_selection/presentation/widgets/step_dropdown.h"
#include "features/schools/presentation/widgets/udise_search_field.h"
#include "kit/box_store.h"
#include "kit/json.h"
#include "core/logging/app_logger.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/app_text.h"
#include "shared/widgets/common_primary_button.h"
#include "shared/widgets/common_secondary_button.h"
#include "shared/widgets/form_field.h"
#include "shared/widgets/page_message.h"
#include "core/navigation/app_page_scaffold.h"

#include "cloud/firestore.h"
#include "cloud/functions.h"

#include "schools_fixture.h"
#include "support/log_capture.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScrollArea>

#include <gtest/gtest.h>

using namespace schools_test;
using Field = AddSchoolPage::Field;
using ImageSlot = AddSchoolPage::ImageSlot;

namespace {

// Helpers shared by the tests. Places come from the location registry by position rather than by
// name, so the tests do not depend on which district or tehsil a state lists first.
class AddSchoolPageTest : public SchoolsFixture {
 protected:
  // A district and a tehsil of the bundled list for `state`.
  static QString firstDistrict(const QString& state) { return IndiaLocationRegistry::districts(state).value(0); }
  // The tehsil belongs to the same district that firstDistrict returns, so both can be chosen one
  // after the other. An empty list gives an empty string, not a crash.
  static QString firstTehsil(const QString& state) {
    return IndiaLocationRegistry::tehsils(state, firstDistrict(state)).value(0);
  }

  // Uses EXPECT because ASSERT cannot be used in a function that returns a value. The page may
  // therefore be null after a failure.
  AddSchoolPage* openAsSuperAdmin() {
    signInAs("superAdmin", "root@lumora.in");
    AddSchoolPage* page = openWizard();
    EXPECT_TRUE(page && page->showsWizard());
    return page;
  }

  // Chooses the place through the three location steps and arrives at the details.
  static void walk(AddSchoolPage* page, const QString& state) {
    // The order is fixed: each list depends on the choice before it. Steps count from 0, so state,
    // district and tehsil are 0 to 2 and the details are 3. A failed ASSERT leaves only this
    // helper.
    ASSERT_TRUE(page->stateDropdown()->choose(state));
    page->_continue();
    ASSERT_TRUE(page->districtDropdown()->choose(firstDistrict(state)));
    page->_continue();
    ASSERT_TRUE(page->tehsilDropdown()->choose(firstTehsil(state)));
    page->_continue();
    ASSERT_EQ(page->currentStep(), 3);
  }

  // Fills every required field with a valid value. The spaces around name, village and e-mail are
  // deliberate: the save test expects them gone from the stored record, while the duplicate test
  // expects them still in the form.
  static void fill(AddSchoolPage* page, const QString& udise = "09120100123") {
    page->setText(Field::schoolName, "  Govt Inter College Rampur ");
    page->setText(Field::udiseCode, udise);
    page->setText(Field::village, " Rampur ");
    page->setText(Field::address, "Station Road\nRampur");
    page->setText(Field::principalName, "Asha Verma");
    page->setText(Field::principalMobile, "9876543210");
    page->setText(Field::principalEmail, " asha@school.in ");
  }

  // Types `text` into the UDISE field as a user would, key by key.
  static void typeUdise(AddSchoolPage* page, const QString& text) {
    // Real key events make the line edit emit textEdited; setText and clear do not. The page's
    // rule for typed codes depends on that difference.
    auto* edit = page->field(Field::udiseCode)->findChild<QLineEdit*>();
    edit->clear();
    QTest::keyClicks(edit, text);
  }

  // Makes a file of exactly `size` bytes; the content is no real image. The QFile closes on
  // return, so the bytes are on disk before the page reads them.
  QString writeFile(const QString& name, qint64 size) {
    const QString path = freshDir("images") + "/" + name;
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(size, 'x'));
    return path;
  }

  // Reads the server's own store rather than anything the page holds, so the tests see what a save
  // really left there.
  std::vector<cloud::Map> documents(const QString& collection) {
    std::vector<cloud::Map> out;
    const cloud::QuerySnapshot snap = await(cloudApp->serverFirestore().collection(collection).get());
    for (const auto& doc : snap.docs()) out.push_back(doc.data());
    return out;
  }

  // Whether any text inside `value` (maps and lists searched through) contains `needle`.
  static bool holdsText(const cloud::Value& value, const QString& needle) {
    // Map keys are searched as well as values. Numbers, booleans and null hold no text and give
    // false.
    if (value.isString()) return value.toString().contains(needle);
    if (value.isArray()) {
      for (const cloud::Value& v : value.toArray())
        if (holdsText(v, needle)) return true;
    }
    if (value.isMap()) {
      for (const auto& [key, v] : value.toMap())
        if (key.contains(needle) || holdsText(v, needle)) return true;
    }
    return false;
  }

  // Takes the characters after the label up to the next white space. Without the label the result
  // is empty, so callers check the length before searching for it: every text contains an empty
  // string.
  static QString passwordIn(const QString& text) {
    const QRegularExpressionMatch m = QRegularExpression("Temp Password: (\\S+)").match(text);
    return m.hasMatch() ? m.captured(1) : QString();
  }
};

}  // namespace

TEST_F(AddSchoolPageTest, EveryOtherRoleSeesOnlyTheRefusalAlsoPastTheGuard) {
  // Built directly, as a route the guard did not stop would build it.
  const QString uid = addAccount("meena@school.in", "secret1", "principal");
  // An empty optional means that the sign-in met no error.
  ASSERT_EQ(await(read(authSessionProvider).signIn("meena@school.in", "secret1")), std::nullopt);
  (void)uid;
  auto page = std::make_unique<AddSchoolPage>(*container);
  page->resize(1280, 720);
  page->show();
  drainEvents();
  EXPECT_FALSE(page->showsWizard());
  auto* refusal = page->findChild<QWidget*>("superAdminOnly");
  ASSERT_TRUE(refusal);
  EXPECT_TRUE(refusal->isVisible());
  EXPECT_EQ(static_cast<PageMessage*>(refusal)->text(), "Super Admin only");
  AppLocale::setHindi(true);
  // The same widget is asked again after the language switch, so the text must follow the setting
  // without the page being rebuilt.
  EXPECT_EQ(static_cast<PageMessage*>(refusal)->text(), "केवल Super Admin");
  EXPECT_EQ(AppPageScaffold::of(refusal)->title(), "स्कूल जोड़ें");
  AppLocale::setHindi(false);
  EXPECT_FALSE(page->continueButton()->isVisible());

  // The page checks again whenever the signed-in user changes.
  AppUser admin = read(authSessionProvider).state().user.value();
  // Only the role changes while the account stays the same, which shows that the page judges the
  // role and not just the identity of the user.
  admin.role = UserRole::superAdmin;
  read(authSessionProvider).setState(AuthSessionState{AuthPhase::authenticated, admin, false});
  drainEvents();
  EXPECT_TRUE(page->showsWizard());
  read(authSessionProvider).setState(AuthSessionState::signedOut());
  drainEvents();
  EXPECT_FALSE(page->showsWizard());  // the demo profile is a teacher
}

TEST_F(AddSchoolPageTest, StepsMoveOnOnlyThroughAPassedCheckAndKeepTheChosenPlace) {
  AddSchoolPage* page = openAsSuperAdmin();
  // No state is chosen yet, so the step must not move. The district list stays disabled for the
  // same reason.
  click(page->continueButton());
  EXPECT_EQ(page->currentStep(), 0);
  EXPECT_EQ(snack(page), "Please complete this step");
  EXPECT_FALSE(page->backButton()->isVisible());
  EXPECT_FALSE(page->districtDropdown()->comboBox()->isEnabled());

  ASSERT_TRUE(page->stateDropdown()->choose("Uttar Pradesh"));
  click(page->continueButton());
  EXPECT_EQ(page->currentStep(), 1);
  EXPECT_TRUE(page->backButton()->isVisible());
  EXPECT_FALSE(page->tehsilDropdown()->comboBox()->isEnabled());
  // Calls the step method directly, so the check itself must hold the page at step 1, whatever the
  // button allows.
  page->_continue();
  EXPECT_EQ(page->currentStep(), 1);  // no district yet
  ASSERT_TRUE(page->districtDropdown()->choose(firstDistrict("Uttar Pradesh")));
  page->_continue();
  ASSERT_TRUE(page->tehsilDropdown()->choose(firstTehsil("Uttar Pradesh")));
  page->_continue();
  EXPECT_EQ(page->currentStep(), 3);
  EXPECT_EQ(page->continueButton()->label(), "Save");

  // Back keeps what was chosen; a new state clears district and tehsil.
  click(page->backButton());
  click(page->backButton());
  EXPECT_EQ(page->currentStep(), 1);
  EXPECT_EQ(page->chosenTehsil(), firstTehsil("Uttar Pradesh"));
  // Goes from step 1 to step 0, where the state is chosen. The tehsil chosen before was still held
  // at step 1, so it is the new state that clears it, not the way back.
  page->_back();
  ASSERT_TRUE(page->stateDropdown()->choose("Delhi"));
  EXPECT_EQ(page->chosenState(), "Delhi");
  EXPECT_EQ(page->chosenDistrict(), std::nullopt);
  EXPECT_EQ(page->chosenTehsil(), std::nullopt);

  // The last step's check is the form's: every failing field shows its message.
  walk(page, "Delhi");
  // Three fields get malformed values and the other required ones stay blank, so one attempt must
  // yield both kinds of message: "Required" for a blank name, "11 digits required" for "123".
  page->setText(Field::udiseCode, "123");
  page->setText(Field::principalMobile, "98765");
  page->setText(Field::principalEmail, "a@.b");
  page->_continue();
  EXPECT_EQ(snack(page), "Please complete this step");
  EXPECT_EQ(page->currentStep(), 3);
  const struct {
    Field field;
    const char* message;
  } messages[] = {{Field::schoolName, "Required"},          {Field::udiseCode, "11 digits required"},
                  {Field::village, "Required"},             {Field::address, "Required"},
                  {Field::principalName, "Required"},       {Field::principalMobile, "10 digits required"},
                  {Field::principalEmail, "Valid email required"}};
  for (const auto& m : messages) {
    ASSERT_TRUE(page->field(m.field)->error()) << m.message;
    EXPECT_EQ(page->field(m.field)->error()->text(), m.message);
  }
  // Blank optional fields must not stop the form.
  for (Field optional : {Field::pincode, Field::schoolPhone, Field::website}) {
    EXPECT_FALSE(page->field(optional)->error());
  }
}

// Calls the three rules without a page. Surrounding spaces are ignored: " 9876543210 " passes as a
// mobile number. Length separates the number rules, as the eleven digits of "98765432100" pass for
// UDISE but not for mobile. Devanagari digits are refused although Unicode counts them as digits,
// and "0912010012a" fails for its last letter despite having eleven characters.
TEST_F(AddSchoolPageTest, TheRulesOfEmailMobileAndUdise) {
  const struct {
    const char* text;
    bool email, mobile, udise;
  } cases[] = {
      {"a@b.c", true, false, false},       {"a@.b", false, false, false},    {" a@b.c ", true, false, false},
      {"ab.cde", false, false, false},     {"9876543210", false, true, false}, {" 9876543210 ", false, true, false},
      {"987654321", false, false, false},  {"98765432100", false, false, true}, {"९८७६५४३२१०", false, false, false},
      {"0912010012a", false, false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(AddSchoolPage::_isValidEmail(QString::fromUtf8(c.text)), c.email) << c.text;
    EXPECT_EQ(AddSchoolPage::_isValidMobile(QString::fromUtf8(c.text)), c.mobile) << c.text;
    EXPECT_EQ(AddSchoolPage::_isValidUdise(QString::fromUtf8(c.text)), c.udise) << c.text;
  }
}

// The first two digits of a typed code select the state. Here 07 stands for Delhi, which is
// already chosen, 33 for Tamil Nadu, and 99 for no state.
TEST_F(AddSchoolPageTest, ATypedUdiseCodeOfAnotherKnownStateChoosesIt) {
  AddSchoolPage* page = openAsSuperAdmin();
  walk(page, "Delhi");
  const QString district = firstDistrict("Delhi");
  const QString tehsil = firstTehsil("Delhi");
  // Digits that name no state, or the chosen one, change nothing.
  for (const char* code : {"99123456789", "07123456789", "0", "ab"}) {
    // Each key runs the rule, so the unfinished codes on the way to eleven digits must leave the
    // place alone too.
    typeUdise(page, code);
    EXPECT_EQ(page->chosenState(), "Delhi") << code;
    EXPECT_EQ(page->chosenDistrict(), district) << code;
    EXPECT_EQ(page->chosenTehsil(), tehsil) << code;
  }
  // A code filled in without typing does not run the rule.
  page->setText(Field::udiseCode, "33123456789");
  EXPECT_EQ(page->chosenState(), "Delhi");

  // Fills the other fields so that the later submit can only be stopped by the missing district.
  // The code itself is left blank for typing.
  fill(page, "");
  typeUdise(page, "33123456789");
  EXPECT_EQ(page->chosenState(), "Tamil Nadu");
  // District and tehsil belonged to Delhi and would not fit the new state, so both are cleared, in
  // the page's data and in the dropdown.
  EXPECT_EQ(page->chosenDistrict(), std::nullopt);
  EXPECT_EQ(page->chosenTehsil(), std::nullopt);
  EXPECT_EQ(page->stateDropdown()->value(), "Tamil Nadu");
  EXPECT_EQ(page->districtDropdown()->value(), std::nullopt);
  // Submitting directly passes over the step checks; the save has its own check of the place and
  // must not start.
  page->_submit();
  EXPECT_EQ(snack(page), "Please select District");
  EXPECT_FALSE(page->isSaving());
}

TEST_F(AddSchoolPageTest, ThePreSaveChecksStopAtTheFirstProblem) {
  AddSchoolPage* page = openAsSuperAdmin();
  // Called at step 0 with nothing chosen. The place is checked before the form, so the missing
  // state is reported and not the empty fields.
  page->_submit();
  EXPECT_EQ(snack(page), "Please select State");
  walk(page, "Uttar Pradesh");
  // The place is now complete and the form still empty, so the check gets past the location and
  // stops at the fields.
  page->_submit();
  EXPECT_EQ(snack(page), "Please fix form errors");
  fill(page);
  AppSnackBar* bar = nullptr;
  // Only the mobile number is broken in an otherwise valid form, so a single failing field must be
  // enough to stop the save.
  page->setText(Field::principalMobile, "12345");
  page->_submit();
  bar = AppSnackBar::current(page);
  ASSERT_TRUE(bar);
  EXPECT_EQ(bar->text(), "Please fix form errors");
  EXPECT_EQ(bar->background(), AppColors::color(AppColors::warning));
  EXPECT_FALSE(page->isSaving());
}

TEST_F(AddSchoolPageTest, TheDirectorySearchAsksOnlyForTwoCharactersOrMore) {
  QStringList asked;
  UdiseDirectoryEntry entry;
  entry.code = "09120100123";
  entry.name = "Govt Inter College Rampur";
  UdiseSearchField field(
      [&asked, entry](QString text) -> QCoro::Task<QList<UdiseDirectoryEntry>> {
        asked << text;
        co_return QList<UdiseDirectoryEntry>{entry};
      },
      {});
  field.resize(900, 400);
  field.show();
  const struct {
    const char* text;
    QStringList queries;
  } cases[] = {{"a", {}}, {"  a  ", {}}, {"", {}}, {"ab", {"ab"}}, {"  ab ", {"ab"}}, {"0912", {"0912"}}};
  for (const auto& c : cases) {
    asked.clear();
    // setText does not emit textEdited, so the signal is sent by hand. It carries the untrimmed
    // text, which leaves the trimming to the field.
    field.edit()->setText(QString::fromUtf8(c.text));
    emit field.edit()->textEdited(field.edit()->text());
    drainEvents();
    EXPECT_EQ(asked, c.queries) << c.text;
    EXPECT_EQ(field.suggestions().size(), c.queries.isEmpty() ? 0 : 1) << c.text;
    // The list is hidden again for a short text, so suggestions of an earlier query do not linger.
    EXPECT_EQ(field.suggestionList()->isVisible(), !c.queries.isEmpty()) << c.text;
  }
  // The field is 900 wide here, so the list must keep to its own limits instead of taking the
  // field's width.
  EXPECT_LE(field.suggestionList()->maximumWidth(), 520);
  EXPECT_LE(field.suggestionList()->maximumHeight(), 260);
  EXPECT_LE(field.suggestionList()->width(), 520);
}

// Two searches overlap: "sl" waits on a future held by the test, and "boom" throws at once. The
// future is completed only after the newer search has failed. The late answer must then be dropped
// because its text is no longer the current one, and the exception must not leave the field.
TEST_F(AddSchoolPageTest, AFailedOrOutdatedSearchShowsNothingOfIt) {
  kit::Future<QList<UdiseDirectoryEntry>> slow;
  int calls = 0;
  UdiseDirectoryEntry late;
  late.name = "Late";
  UdiseSearchField field(
      [&](QString text) -> QCoro::Task<QList<UdiseDirectoryEntry>> {
        ++calls;
        if (text == "boom") throw std::runtime_error("index missing");
        if (text == "sl") co_return co_await slow;
        co_return QList<UdiseDirectoryEntry>{};
      },
      {});
  field.edit()->setText("sl");
  emit field.edit()->textEdited("sl");
  field.edit()->setText("boom");
  emit field.edit()->textEdited("boom");
  drainEvents();
  // Completes the first search last, which is the order that would show "Late" if answers were
  // taken as they arrive.
  slow.complete({late});
  drainEvents();
  // Both searches did start, so the empty list is not merely the result of a query that was never
  // sent.
  EXPECT_EQ(calls, 2);
  EXPECT_TRUE(field.suggestions().isEmpty());
}

// The rows run on one page in order, and each starts from the place the row before left. That is
// why "Atlantis" expects Uttar Pradesh with a district and no tehsil: the third row left exactly
// that. A row moved elsewhere needs new expectations.
TEST_F(AddSchoolPageTest, ADirectoryEntryFillsTheFormAndOnlyTheLocationsTheRegistryKnows) {
  AddSchoolPage* page = openAsSuperAdmin();
  walk(page, "Delhi");
  const QString upDistrict = firstDistrict("Uttar Pradesh");
  const QString upTehsil = firstTehsil("Uttar Pradesh");
  const struct {
    const char* state;
    QString district;
    QString tehsil;
    std::optional<QString> wantState, wantDistrict, wantTehsil;
  } cases[] = {
      {"Uttar Pradesh", upDistrict, upTehsil, "Uttar Pradesh", upDistrict, upTehsil},
      {"Uttar Pradesh", "Nowhere", upTehsil, "Uttar Pradesh", std::nullopt, std::nullopt},
      {"Uttar Pradesh", upDistrict, "Nowhere", "Uttar Pradesh", upDistrict, std::nullopt},
      // A state the registry does not know, or none, leaves the place as it was.
      {"Atlantis", upDistrict, upTehsil, "Uttar Pradesh", upDistrict, std::nullopt},
      {"", "", "", "Uttar Pradesh", upDistrict, std::nullopt},
  };
  for (const auto& c : cases) {
    UdiseDirectoryEntry e;
    e.code = "09120100123";
    e.name = "Govt Inter College Rampur";
    // The last row has no district, so its address, village and pincode are empty too. The checks
    // below then expect the values of the earlier rows.
    e.address = c.district.isEmpty() ? QString() : "Station Road";
    e.village = c.district.isEmpty() ? QString() : "Rampur";
    e.pincode = c.district.isEmpty() ? QString() : "244901";
    e.state = QString::fromUtf8(c.state);
    e.district = c.district;
    e.tehsil = c.tehsil;
    page->_applyDirectoryEntry(e);
    EXPECT_EQ(page->chosenState(), c.wantState) << c.state << " " << c.district.toStdString();
    // An unknown district also drops the tehsil, even a valid one, as in the second row, because a
    // tehsil is only known within its district.
    EXPECT_EQ(page->chosenDistrict(), c.wantDistrict) << c.state << " " << c.district.toStdString();
    EXPECT_EQ(page->chosenTehsil(), c.wantTehsil) << c.state << " " << c.tehsil.toStdString();
    EXPECT_EQ(page->text(Field::schoolName), "Govt Inter College Rampur");
    EXPECT_EQ(page->text(Field::udiseCode), "09120100123");
    // Empty directory values keep what the form holds.
    EXPECT_EQ(page->text(Field::address), "Station Road");
    EXPECT_EQ(page->text(Field::village), "Rampur");
    EXPECT_EQ(page->text(Field::pincode), "244901");
    AppSnackBar* bar = AppSnackBar::current(page);
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->text(), "Auto-filled: Govt Inter College Rampur");
    EXPECT_EQ(bar->background(), AppColors::color(AppColors::success));
  }
}

// Goes the whole way from typed letters through the stored directory to the filled form, with the
// entry written to the directory beforehand.
TEST_F(AddSchoolPageTest, ChoosingASuggestionFromTheDirectoryAutoFills) {
  UdiseDirectoryEntry known;
  known.code = "09120100123";
  known.name = "Govt Inter College Rampur";
  known.village = "Rampur";
  known.state = "Uttar Pradesh";
  known.district = firstDistrict("Uttar Pradesh");
  AddSchoolPage* page = openAsSuperAdmin();
  await(read(udiseDirectoryServiceProvider).upsert(known));  // the directory is the super administrator's
  walk(page, "Delhi");
  UdiseSearchField* search = page->directorySearch();
  search->edit()->setFocus();
  QTest::keyClicks(search->edit(), "govt");
  // The search is asynchronous, so the test waits for the one entry instead of looking at once.
  ASSERT_TRUE(spinUntil([search] { return search->suggestions().size() == 1; }));
  EXPECT_TRUE(search->suggestionList()->isVisible());
  click(search->suggestionList()->widget()->findChild<QWidget*>("udiseSuggestion"));
  // A choice replaces the typed "govt" with the code and name of the entry, and the list closes.
  EXPECT_EQ(search->edit()->text(), "09120100123 • Govt Inter College Rampur");
  EXPECT_FALSE(search->suggestionList()->isVisible());
  EXPECT_EQ(page->chosenState(), "Uttar Pradesh");
  EXPECT_EQ(page->chosenDistrict(), known.district);
  // The entry names no tehsil, so the one chosen for Delhi must be gone and not carried over to
  // the new state.
  EXPECT_EQ(page->chosenTehsil(), std::nullopt);
  EXPECT_EQ(page->text(Field::village), "Rampur");
  EXPECT_EQ(snack(page), "Auto-filled: Govt Inter College Rampur");
}

// The limit is inclusive: 2 × 1024 × 1024 = 2,097,152 bytes are taken and one byte more is
// refused. An empty file gets a message of its own, and a cancelled choice gets none.
TEST_F(AddSchoolPageTest, AnImageIsTakenUpToTwoMebibytesAndNeverMore) {
  AddSchoolPage* page = openAsSuperAdmin();
  walk(page, "Uttar Pradesh");
  const struct {
    const char* name;
    qint64 size;  // -1: cancelled
    const char* message;
    bool taken;
  } cases[] = {
      {"exact.png", 2'097'152, "", true},
      {"over.png", 2'097'153, "Image too large (max 2 MB). Use a smaller file.", false},
      {"empty.jpg", 0, "Image load failed. Try another file", false},
      {"cancelled", -1, "", false},
  };
  for (const auto& c : cases) {
    for (ImageSlot slot : {ImageSlot::logo, ImageSlot::banner}) {
      // A marker in place of the last case's message.
      AppSnackBar::show(page, "-");
      // An empty optional is the answer of a user who closed the file selection without choosing.
      selector->answer = c.size < 0 ? std::nullopt : std::optional<QString>(writeFile(c.name, c.size));
      testing::internal::CaptureStdout();
      const int before = selector->requests;
      page->_pickImage(slot);
      EXPECT_EQ(selector->requests, before + 1);
      // A pick ends in a message or in an image of that name. A cancelled one shows neither, so
      // the wait ends at once and the drain below lets it finish.
      const bool ended = spinUntil([&] {
        return snack(page) != "-" || (page->image(slot) && page->image(slot)->fileName == c.name) || c.size < 0;
      });
      drainEvents();
      // Capturing must stop before the checks, or their output would be swallowed with the page's.
      const QString console = QString::fromStdString(testing::internal::GetCapturedStdout());
      EXPECT_TRUE(ended) << c.name;
      // The marker still showing means that no message came, which is what a taken image and a
      // cancelled pick must leave.
      EXPECT_EQ(snack(page), *c.message ? QString::fromUtf8(c.message) : QString("-")) << c.name;
      if (c.taken) {
        ASSERT_TRUE(page->image(slot));
        EXPECT_EQ(page->image(slot)->bytes.size(), c.size);
        EXPECT_EQ(page->imageButton(slot)->label(), c.name);
        // The warning tone of the empty slot is gone once an image is there.
        EXPECT_EQ(page->imageButton(slot)->options().iconTone, std::nullopt);
      }
      // Cancelling is silent for the user and leaves only this console line.
      if (c.size < 0) EXPECT_TRUE(console.contains("[AddSchool] Image picker cancelled")) << console.toStdString();
    }
  }
  EXPECT_EQ(selector->lastOptions.filters.value(0).extensions, (QStringList{"png", "jpg", "jpeg"}));
}

TEST_F(AddSchoolPageTest, ARefusedOrFailedPickKeepsThePickedImage) {
  AddSchoolPage* page = openAsSuperAdmin();
  walk(page, "Uttar Pradesh");
  EXPECT_EQ(page->imageButton(ImageSlot::logo)->label(), "Logo *");
  // The star and the warning tone mark a logo that has not been picked yet.
  EXPECT_EQ(page->imageButton(ImageSlot::logo)->options().iconTone, ButtonTone::warning);
  selector->answer = writeFile("logo.png", 100);
  page->_pickImage(ImageSlot::logo);
  ASSERT_TRUE(spinUntil([page] { return page->image(ImageSlot::logo).has_value(); }));
  selector->answer = writeFile("big.png", 3'000'000);
  page->_pickImage(ImageSlot::logo);
  // A taken image shows no message, so the first text to appear is the refusal of the big file.
  ASSERT_TRUE(spinUntil([page] { return !snack(page).isEmpty(); }));
  EXPECT_EQ(page->image(ImageSlot::logo)->fileName, "logo.png");
  EXPECT_EQ(page->imageButton(ImageSlot::logo)->label(), "logo.png");
  // The slots are separate: picking a logo leaves the banner empty.
  EXPECT_FALSE(page->image(ImageSlot::banner));
}

TEST_F(AddSchoolPageTest, WithoutAPickerTheImageErrorDialogSaysWhy) {
  // A run of the program whose host registered no file selection.
  std::unique_ptr<kit::ProviderContainer> bare = start();
  // The page below gets the bare container, and it is made the current one as well, for code that
  // looks up the current container. The fixture's container is put back at the end.
  kit::ProviderContainer::setCurrent(bare.get());
  {
    // The inner block destroys the page before the containers are switched back and before its own
    // container ends.
    AddSchoolPage page(*bare);
    testing::internal::CaptureStdout();
    page._pickImage(ImageSlot::banner);
    const QString console = QString::fromStdString(testing::internal::GetCapturedStdout());
    // Looked up without waiting: a missing picker is reported within the call itself.
    AppDialog* error = dialog("error");
    ASSERT_TRUE(error);
    EXPECT_EQ(error->titleText()->text(), "Image Error");
    EXPECT_EQ(dialogText(error, "errorMessage"), "Could not pick image: no file selection plugin is registered");
    EXPECT_TRUE(console.contains("[AddSchool] Image picker error: "));
    EXPECT_FALSE(page.image(ImageSlot::banner));
    closeDialogs();
  }
  kit::ProviderContainer::setCurrent(container.get());
}

// The full save in one test: state of the page while it runs, the dialog, the stored records, the
// places where the password must not appear, and the way on to the school list.
TEST_F(AddSchoolPageTest, ASaveCreatesTheSchoolShowsTheCredentialsOnceAndOpensTheSchools) {
  AddSchoolPage* page = openAsSuperAdmin();
  walk(page, "Uttar Pradesh");
  fill(page);
  // Only spaces, so the website must count as absent and not be stored as a blank text.
  page->setText(Field::website, "   ");
  selector->answer = writeFile("logo.png", 1000);
  page->_pickImage(ImageSlot::logo);
  ASSERT_TRUE(spinUntil([page] { return page->image(ImageSlot::logo).has_value(); }));

  // Starts before the save so that the log entries of the whole run are searched for the password
  // later.
  LogCapture logs(AppLogger::instance());
  // Every server call takes a moment, so that the save is still running after the tap.
  cloudApp->faults().setDelay(std::chrono::milliseconds(100));
  testing::internal::CaptureStdout();
  click(page->continueButton());
  EXPECT_TRUE(page->isSaving());
  EXPECT_TRUE(page->continueButton()->isLoading());
  // A second tap while the save runs does nothing.
  page->_continue();
  page->_submit();
  // Capturing ends before the check, so a timeout can print what the save wrote to the console.
  const bool shown = spinUntil([] { return dialog("schoolCreated") != nullptr; }, 15000);
  const QString console = QString::fromStdString(testing::internal::GetCapturedStdout());
  ASSERT_TRUE(shown) << console.toStdString();
  EXPECT_FALSE(page->isSaving());
  EXPECT_EQ(page->savingMessage().text(), "Saving school...");

  AppDialog* created = dialog("schoolCreated");
  const QString text = dialogText(created, "schoolCreatedMessage");
  EXPECT_TRUE(text.startsWith("School ID: SCH000001\n\nPrincipal Login (Email): asha@school.in\nTemp Password: "))
      << text.toStdString();
  EXPECT_TRUE(text.endsWith("The Principal will log in with this Email and Password.\n"
                             "Please pass these credentials on to the Principal.\n"
                             "Changing the password after first login is compulsory."))
      << text.toStdString();
  const QString password = passwordIn(text);
  // An empty password would make the searches for it below meaningless; this also sets the least
  // length.
  ASSERT_GE(password.size(), 12);

  // The school: trimmed texts, absent optionals, no images.
  const auto schools = documents("schools");
  // One school only, so the two further calls during the save did not start a second one.
  ASSERT_EQ(schools.size(), 1u);
  const cloud::Map& school = schools.front();
  EXPECT_EQ(school.value("name").toString(), "Govt Inter College Rampur");
  EXPECT_EQ(school.value("schoolCode").toString(), "SCH000001");
  // A blank pincode is stored as an empty text, whereas the optional fields checked below are left
  // out altogether.
  EXPECT_EQ(school.value("pincode").toString(), "");
  EXPECT_EQ(school.value("village").toString(), "Rampur");
  // The form has no separate entry for city and block: the village is stored as both village and
  // city, and the tehsil as both tehsil and block.
  EXPECT_EQ(school.value("city").toString(), "Rampur");
  EXPECT_EQ(school.value("tehsil").toString(), firstTehsil("Uttar Pradesh"));
  EXPECT_EQ(school.value("block").toString(), firstTehsil("Uttar Pradesh"));
  EXPECT_EQ(school.value("schoolType").toString(), "government");
  EXPECT_EQ(school.value("schoolCategory").toString(), "composite");
  EXPECT_EQ(school.value("principalEmail").toString(), "asha@school.in");
  // The logo was picked before the save, and still the record has no logoUrl.
  for (const char* absent : {"website", "schoolPhone", "logoUrl", "bannerUrl"}) {
    EXPECT_FALSE(school.contains(QString::fromLatin1(absent))) << absent;
  }

  // The audit record and the directory entry.
  const auto audits = documents("audit_logs");
  ASSERT_EQ(audits.size(), 1u);
  EXPECT_EQ(audits.front().value("action").toString(), "create_school_with_principal");
  // The entity id is the school code in lower case: SCH000001 becomes sch000001.
  EXPECT_EQ(audits.front().value("entityId").toString(), "sch000001");
  const cloud::Map metadata = audits.front().value("metadata").toMap();
  EXPECT_EQ(metadata.value("schoolCode").toString(), "SCH000001");
  EXPECT_EQ(metadata.value("principalLoginId").toString(), "principal_sch000001");
  EXPECT_EQ(metadata.value("state").toString(), "Uttar Pradesh");
  // The directory entry is stored under the UDISE code, so a later search can find a school that
  // was added by hand.
  const auto entry = await(cloudApp->serverFirestore().doc("udise_directory/09120100123").get());
  ASSERT_TRUE(entry.exists());
  EXPECT_EQ(entry.data().value("block").toString(), firstTehsil("Uttar Pradesh"));

  // The password is in the dialog only: no console line, log entry, audit record or setting holds it.
  EXPECT_TRUE(console.contains("[AddSchool] Saving School Started"));
  EXPECT_TRUE(console.contains("[AddSchool] Creating Principal Account"));
  EXPECT_TRUE(console.contains("[AddSchool] Writing audit log"));
  EXPECT_TRUE(console.contains("[AddSchool] School Created Successfully — SCH000001"));
  EXPECT_FALSE(console.contains(password));
  EXPECT_FALSE(logs.contains(password));
  for (const auto& a : audits) EXPECT_FALSE(holdsText(cloud::Value(a), password));
  // Each setting is turned into JSON first, so a password nested deep inside a value would be
  // found too.
  for (const QString& key : settings().keys()) {
    EXPECT_FALSE(kit::encodeJson(settings().get(key)).contains(password)) << key.toStdString();
  }

  // Neither Escape nor closing the window ends it; "OK" does, and the school list opens a moment later.
  QTest::keyClick(created, Qt::Key_Escape);
  // close() returns false when the widget refuses the close event. The password is shown only
  // here, so the dialog must not vanish by accident.
  EXPECT_FALSE(created->close());
  drainEvents();
  ASSERT_EQ(dialog("schoolCreated"), created);
  click(created->button(0));
  // Right after the click the wizard is still open; the change of page follows on its own, so it
  // is waited for.
  EXPECT_EQ(location(), "/schools/add");
  ASSERT_TRUE(spinUntil([this] { return location() == "/schools"; }, 2000));
}

TEST_F(AddSchoolPageTest, ADuplicateUdiseCodeEndsInTheErrorDialogAndKeepsTheForm) {
  // The stored school has the same code that fill() enters by default. It must be there before the
  // save starts.
  await(cloudApp->serverFirestore().doc("schools/sch_old").set(
      cloud::Map{{"name", "Old School"}, {"udiseCode", "09120100123"}, {"status", "active"}}));
  AddSchoolPage* page = openAsSuperAdmin();
  walk(page, "Uttar Pradesh");
  fill(page);
  page->_continue();
  ASSERT_TRUE(spinUntil([] { return dialog("error") != nullptr; }, 15000));
  AppDialog* error = dialog("error");
  EXPECT_EQ(error->titleText()->text(), "School Save Failed");
  EXPECT_EQ(dialogText(error, "errorMessage"), "UDISE code already registered");
  EXPECT_FALSE(page->isSaving());
  EXPECT_EQ(page->currentStep(), 3);
  // The texts are still as typed, spaces included: trimming applies to the stored record and not
  // to the form, so the user can correct and retry.
  EXPECT_EQ(page->text(Field::schoolName), "  Govt Inter College Rampur ");
  EXPECT_EQ(page->text(Field::principalEmail), " asha@school.in ");
  // The failed save must leave nothing behind: no audit record, no directory entry, and only the
  // school that was there before.
  EXPECT_TRUE(documents("audit_logs").empty());
  EXPECT_FALSE(await(cloudApp->serverFirestore().doc("udise_directory/09120100123").get()).exists());
  EXPECT_EQ(documents("schools").size(), 1u);
  // Ready for another attempt.
  click(error->button(0));
  EXPECT_EQ(dialog("error"), nullptr);
  // The button has its action again, so the form can be sent once more without reopening the page.
  EXPECT_TRUE(page->continueButton()->hasAction());
}

TEST_F(AddSchoolPageTest, ARefusalOfTheServerShowsItsMessage) {
  cloudApp->functions().registerHandler(
      "createSchoolWithPrincipal", [](const cloud::CallContext&, const cloud::Value&) -> QCoro::Task<cloud::Map> {
        // The co_return after the throw is never reached, but it makes the lambda a coroutine, so
        // the exception reaches the caller through the task like a real refusal.
        throw cloud::CloudException("already-exists", "already-exists: e-mail already registered", 409);
        co_return cloud::Map{};
      });
  AddSchoolPage* page = openAsSuperAdmin();
  walk(page, "Uttar Pradesh");
  fill(page);
  page->_continue();
  ASSERT_TRUE(spinUntil([] { return dialog("error") != nullptr; }, 15000));
  // The dialog puts the name of the function before the server's own message. This refusal is
  // final: it must not turn into an offline save.
  EXPECT_EQ(dialogText(dialog("error"), "errorMessage"),
            "createSchoolWithPrincipal failed: already-exists: e-mail already registered");
  EXPECT_TRUE(documents("audit_logs").empty());
}

// A function the server does not have is treated differently from a refusal by it: "not-found"
// with status 404 leads to an offline save, while "already-exists" in the test above ends in the
// error dialog.
TEST_F(AddSchoolPageTest, WithoutTheServerFunctionTheSchoolIsSavedOffline) {
  // What a server answers that has no such function deployed.
  cloudApp->functions().registerHandler(
      "createSchoolWithPrincipal", [](const cloud::CallContext&, const cloud::Value&) -> QCoro::Task<cloud::Map> {
        throw cloud::CloudException("not-found", "HTTP 404", 404, "Function not found");
        co_return cloud::Map{};
      });
  AddSchoolPage* page = openAsSuperAdmin();
  walk(page, "Uttar Pradesh");
  fill(page);
  testing::internal::CaptureStdout();
  page->_continue();
  const bool shown = spinUntil([] { return dialog("schoolCreated") != nullptr; }, 15000);
  const QString console = QString::fromStdString(testing::internal::GetCapturedStdout());
  ASSERT_TRUE(shown) << console.toStdString();
  const QString text = dialogText(dialog("schoolCreated"), "schoolCreatedMessage");
  // The text opens with the offline notice, so these credentials cannot be taken for a working
  // login. The closing lines say what is still needed before the Principal can log in.
  EXPECT_TRUE(text.startsWith("School saved OFFLINE (sync pending).\n\nSchool ID: SCH000001\n"
                               "Principal Email: asha@school.in\nTemp Password: "))
      << text.toStdString();
  EXPECT_TRUE(text.endsWith("⚠️ The Principal login account is not created yet.\n"
                             "Connect to internet, deploy Cloud Functions, then Sync from\n"
                             "Offline Control — only then the Principal can log in."))
      << text.toStdString();
  // The offline way must keep the password out of the console as well.
  EXPECT_FALSE(console.contains(passwordIn(text)));
}
