/*
 * Exercises the permission management page from the outside: accounts sign in, tabs and dialogs
 * are operated, and the result is compared both on screen and in the stored documents. Temporary
 * grants are followed from the form through approval, revocation and expiry, and the matrix,
 * custom role and template tabs are covered in the same way. Several tests change the signed-in
 * user while the page stays open, so they wait for the page to follow and fetch its tabs again.
 * Tests about dates run on a fake clock, because exact start and end times are compared.
 */
#include "core/admin/domain/permission_templates.h"
#include "core/admin/services/granular_permission_service.h"
#include "core/admin/services/temporary_access_service.h"
#include "core/navigation/app_page_scaffold.h"
#include "kit/date_time.h"
#include "shared/widgets/app_text.h"
#include "shared/widgets/choice_chip.h"
#include "shared/widgets/date_picker_dialog.h"
#include "shared/widgets/folding_card.h"
#include "shared/widgets/select_box.h"
#include "shared/widgets/text_field.h"

#include "permissions_fixture.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>

#include <gtest/gtest.h>

using namespace admin_test;
using namespace std::chrono_literals;

namespace {

// Helpers that turn widgets and stored values into plain lists and texts, so that one comparison
// covers both content and order.
class PermissionManagementPageTest : public PermissionsFixture {
 protected:
  static QStringList comboTexts(QComboBox* combo) {
    QStringList out;
    for (int i = 0; i < combo->count(); ++i) out << combo->itemText(i);
    return out;
  }
  static QStringList texts(const cloud::Value& v) {
    QStringList out;
    for (const cloud::Value& item : v.toArray()) out << item.toString();
    return out;
  }
  // Parses the stored document with the type's own reader, so the checks see typed dates and
  // states instead of raw fields.
  TemporaryAccessGrant grant(const QString& id) {
    return TemporaryAccessGrant::fromFirestore(id, stored(grantsPath() + "/" + id));
  }
  // Opens the grant dialog of the page's Temp Access tab.
  void openGrant(PermissionManagementPage* page) {
    await(page->tempAccessTab()->openGrantDialog());
    drainEvents();
  }
  // The button is used without a null check, so the grant dialog must already be open.
  void pressGrant(PermissionManagementPage* page) {
    inDialogOver<QPushButton>(page, "grantConfirm")->click();
    drainEvents();
  }
  // The refusal can arrive after the click, hence the wait. A missing notice and a notice that
  // stays blank both give empty text, so the comparison fails instead of crashing. A message left
  // from an earlier attempt would end the wait at once.
  QString refusalIn(PermissionManagementPage* page, const char* name) {
    Notice* notice = inDialogOver<Notice>(page, name);
    if (!notice || !waitFor([&] { return notice->hasMessage(); })) return {};
    return notice->text();
  }
};

}  // namespace

// One page instance is kept throughout: it must follow each new sign-in from refusal, to a state
// without a school, to a working school.
TEST_F(PermissionManagementPageTest, AParentIsRefusedAndAnAdministratorWithoutSchoolOrTeachersGetsNoDialog) {
  AppLocale::setHindi(false);
  signInAdmin(UserRole::parent);
  PermissionManagementPage* page = showPermissions();
  EXPECT_TRUE(page->accessDenied());
  EXPECT_EQ(AppPageScaffold::of(page->findChild<QWidget*>("accessDenied"))->title(), "Permissions");
  EXPECT_EQ(page->findChild<AppText*>("accessDenied")->text(), "Access Denied");
  // The label is looked up again on the same page, which shows that a language switch reaches a
  // page already open. The language is set back because the later checks compare English texts.
  AppLocale::setHindi(true);
  EXPECT_EQ(page->findChild<AppText*>("accessDenied")->text(), "पहुँच अस्वीकृत");
  AppLocale::setHindi(false);

  // A super administrator with no school chosen: the tabs that need one say so.
  signInAdmin(UserRole::superAdmin, std::nullopt, "root@school.in");
  ASSERT_TRUE(waitFor([&] { return !page->accessDenied(); }));
  EXPECT_EQ(page->schoolId(), std::nullopt);
  EXPECT_EQ(page->tempAccessTab(), nullptr);
  // Three of the four tabs depend on a school and show the hint; the matrix is there without one.
  EXPECT_EQ(page->findChildren<AppText*>("chooseSchoolFirst").size(), 3);
  ASSERT_TRUE(page->matrixTab());

  // A principal of a school without teachers (a teacher of another school does not count).
  addTeacher("Asha Rani", 1, "s2");
  signInAdmin(UserRole::principal, std::nullopt, "meena@school.in");
  // The tab is null until the page has a school, so its presence shows that the principal's school
  // has arrived.
  ASSERT_TRUE(waitFor([&] { return page->tempAccessTab() != nullptr; }));
  EXPECT_EQ(page->schoolId(), "school_001");
  EXPECT_EQ(page->tabBar()->count(), 4);
  // With no teacher to choose, the request ends in a snack bar instead of an empty form.
  openGrant(page);
  EXPECT_EQ(snack(page), "No teachers found");
  EXPECT_EQ(openDialogOver(page), nullptr);
}

// Nothing is changed in the form before the first confirmation, so this also pins its defaults:
// first teacher in the list, attendance role, seven days.
TEST_F(PermissionManagementPageTest, GrantingAtOnceLendsTheNewestTeacherTheAttendanceBundleForSevenDays) {
  // The fake clock moves only when told to, which lets the stored start equal a time read earlier
  // in the test.
  kit::ScopedFakeClock clock;
  const QString older = addTeacher("Kavya Rao", 10);
  const QString newest = addTeacher("Dev Verma", 1);
  // This teacher has the lowest number and would head the list, but belongs to another school and
  // must not appear in it.
  addTeacher("Asha Rani", 0, "s2");
  signInAdmin(UserRole::principal);
  PermissionManagementPage* page = showPermissions();
  TempAccessTab* tab = page->tempAccessTab();
  ASSERT_TRUE(waitFor([&] { return tab->emptyText() == "No grants yet"; }));
  // Read before the dialog opens and compared with the stored start and end below.
  const kit::LocalDateTime now = kit::LocalDateTime::now();

  openGrant(page);
  ASSERT_TRUE(tab->form());
  // The order matters, as the first entry is the preselected one: the teacher added with 1 comes
  // before the one added with 10.
  EXPECT_EQ(comboTexts(inDialogOver<QComboBox>(page, "grantTeacher")),
            (QStringList{"Dev Verma", "Kavya Rao"}));
  EXPECT_EQ(comboTexts(inDialogOver<QComboBox>(page, "grantRoleType")).size(), 8);
  QComboBox* duration = inDialogOver<QComboBox>(page, "grantDuration");
  EXPECT_EQ(duration->currentText(), "7 Days / 7 दिन");
  // The start and end rows belong to the custom range only, so a fixed duration shows none.
  EXPECT_TRUE(tab->rangeTexts().isEmpty());
  pressGrant(page);
  ASSERT_TRUE(waitFor([&] { return tab->shownIds().size() == 1; }));
  const QString id = tab->shownIds().first();
  EXPECT_EQ(openDialogOver(page), nullptr);
  EXPECT_EQ(snack(page), "Grant created: " + id);

  const TemporaryAccessGrant made = grant(id);
  EXPECT_EQ(made.targetUid, newest);
  EXPECT_EQ(made.roleType, TemporaryRoleType::attendanceAdmin);
  EXPECT_EQ(made.status, TemporaryAccessStatus::active);
  EXPECT_EQ(made.startDate, now);
  // Seven times 24 hours from 1 January gives 8 January, the end date in the card's subtitle
  // below.
  EXPECT_EQ(made.endDate, now + 24h * 7);
  EXPECT_EQ(made.permissions.size(), 4);
  // The loan is also written to the teacher's own document: grant id, keys, role type, expiry and
  // the role held before. The four keys match the four in the grant.
  const cloud::Map user = stored("users/" + newest);
  EXPECT_EQ(user.value("activeTempGrantId").toString(), id);
  EXPECT_EQ(texts(user.value("tempPermissions")).size(), 4);
  EXPECT_EQ(user.value("tempRoleType").toString(), "attendanceAdmin");
  EXPECT_TRUE(user.contains("tempExpiresAt"));
  EXPECT_EQ(user.value("baseRole").toString(), "teacher");
  // The teacher who was not chosen stays untouched.
  EXPECT_FALSE(stored("users/" + older).contains("tempPermissions"));
  // One grant leaves exactly one audit entry and one notification carrying its id.
  EXPECT_EQ(count("audit_logs"), 1);
  EXPECT_EQ(notified, QStringList{id});
  EXPECT_EQ(chipOf(tab, id), "active");
  EXPECT_TRUE(hasButton(tab, id, "grantRevoke"));
  // Dates read day first, so 8/1/2026 is 8 January; the start is shown without its year.
  const QString subtitle = tab->cardOf(id)->findChild<AppText*>("grantSubtitle")->text();
  EXPECT_EQ(subtitle, "1/1 → 8/1/2026\nBy Ravi Kumar · 4 permissions");

  // Custom Range shows the two rows, the end seven days after the start.
  openGrant(page);
  // The entry with value 5 is the custom range, as the two rows that appear confirm.
  ASSERT_TRUE(selectIn(page, "grantDuration")->choose("5"));
  drainEvents();
  EXPECT_EQ(tab->rangeTexts(), (QStringList{"Start: 1/1/2026", "End: 8/1/2026"}));
  // The end picker starts at the end and offers nothing before the start.
  AppDialog* picker = tab->pickEnd();
  ASSERT_TRUE(picker);
  QCalendarWidget* calendar = DatePickerDialog::calendarOf(picker);
  EXPECT_EQ(calendar->minimumDate(), QDate(2026, 1, 1));
  // The latest day offered is 365 days after the start, which is also the longest grant accepted.
  EXPECT_EQ(calendar->maximumDate(), QDate(2027, 1, 1));
  calendar->setSelectedDate(QDate(2026, 1, 20));
  // Button 1 confirms the picker; the end row then shows the chosen day.
  picker->button(1)->click();
  drainEvents();
  EXPECT_EQ(tab->rangeTexts().last(), "End: 20/1/2026");
}

// Each refusal is checked three ways: the text in the dialog, the dialog still being open, and no
// document or audit entry written.
TEST_F(PermissionManagementPageTest, RefusedRangesAndTargetsShowInRedKeepTheDialogAndWriteNothing) {
  addTeacher("Kavya Rao", 1);
  const QString outsider = addTeacher("Asha Rani", 2, "s2");
  signInAdmin(UserRole::principal);
  PermissionManagementPage* page = showPermissions();
  TempAccessTab* tab = page->tempAccessTab();
  openGrant(page);
  ASSERT_TRUE(selectIn(page, "grantDuration")->choose("5"));
  drainEvents();
  GrantForm* form = tab->form();
  ASSERT_TRUE(form);
  struct Case {
    std::chrono::hours endAfterStart;
    QString refusal;
  };
  // The first row ends a day before the start; the second runs 400 days, 35 over the limit of 365.
  const Case cases[] = {{-24h, "The grant must end after it starts"},
                        {24h * 400, "A grant may last at most 365 days"}};
  for (const Case& c : cases) {
    // The end is set on the form directly, because the picker does not offer days outside the
    // permitted range.
    form->end = form->start + c.endAfterStart;
    pressGrant(page);
    EXPECT_EQ(refusalIn(page, "grantRefusal"), c.refusal);
    // The next line uses a widget of this dialog, so the test has to stop if the dialog has
    // closed.
    ASSERT_TRUE(openDialogOver(page));
    // Clears the refusal so that the next round waits for a new message and cannot match the old
    // one.
    inDialogOver<Notice>(page, "grantRefusal")->setMessage(std::nullopt);
  }
  // A user of another school, as a stale list could offer.
  form->end = form->start + 24h;
  // Only the form's data is swapped. The refusal names the outsider, so confirming reads the
  // teacher from this list and checks the school again.
  form->teachers[0] = ManagedUser::fromFirestore(outsider, stored("users/" + outsider));
  pressGrant(page);
  EXPECT_EQ(refusalIn(page, "grantRefusal"), "Asha Rani is not a teacher of this school");
  // Both schools are counted, since a grant for an outsider could have landed in either one.
  EXPECT_EQ(count(grantsPath()), 0);
  EXPECT_EQ(count("schools/s2/temporary_access"), 0);
  EXPECT_EQ(count("audit_logs"), 0);
  openDialogOver(page)->reject();
  drainEvents();

  // A super administrator works in the chosen school and stores the grant there.
  signInAdmin(UserRole::superAdmin, std::nullopt, "root@school.in");
  chooseSchool("s2");
  // Both conditions are needed: the page must have moved to the chosen school and built its tab
  // for it.
  ASSERT_TRUE(waitFor([&] { return page->schoolId() == "s2" && page->tempAccessTab(); }));
  openGrant(page);
  EXPECT_EQ(comboTexts(inDialogOver<QComboBox>(page, "grantTeacher")), QStringList{"Asha Rani"});
  // The form is confirmed with its defaults, so one valid grant now appears under the chosen
  // school and none under the first.
  pressGrant(page);
  ASSERT_TRUE(waitFor([&] { return page->tempAccessTab()->shownIds().size() == 1; }));
  EXPECT_EQ(count("schools/s2/temporary_access"), 1);
  EXPECT_EQ(count(grantsPath()), 0);
}

// Follows one grant through pending, active and revoked, looking at the same card as three
// different accounts.
TEST_F(PermissionManagementPageTest, APrincipalsTeacherAdminGrantWaitsAndIsApprovedThenRevoked) {
  const QString teacher = addTeacher("Kavya Rao", 1);
  const QString principalUid = signInAdmin(UserRole::principal);
  const AppUser principal = read(currentUserProvider);
  TemporaryAccessService& service = read(temporaryAccessServiceProvider);
  const kit::LocalDateTime start = kit::LocalDateTime::now();
  // The grant is made through the service, so the page first meets it as an existing record. Its
  // end is 72 hours away, so it cannot expire during the test.
  const QString id = await(service.grantAccess(principal, "school_001", teacher, "Kavya Rao",
                                               TemporaryRoleType::teacherAdmin, start, start + 72h));
  PermissionManagementPage* page = showPermissions();
  ASSERT_TRUE(waitFor([&] { return page->tempAccessTab()->shownIds() == QStringList{id}; }));
  // For this role type a principal's grant is only a request. The principal who made it gets no
  // button to approve or revoke it.
  EXPECT_EQ(chipOf(page->tempAccessTab(), id), "pending");
  EXPECT_FALSE(hasButton(page->tempAccessTab(), id, "grantRevoke"));
  EXPECT_FALSE(hasButton(page->tempAccessTab(), id, "grantApprove"));

  signInAdmin(UserRole::superAdmin, std::nullopt, "root@school.in");
  chooseSchool("school_001");
  ASSERT_TRUE(
      waitFor([&] { return page->tempAccessTab() && page->tempAccessTab()->shownIds().size() == 1; }));
  // Seeing the card is not enough: a super administrator is not offered the approval either.
  EXPECT_FALSE(hasButton(page->tempAccessTab(), id, "grantApprove"));

  signInAdmin(UserRole::ngoAdmin, QString("n1"), "nidhi@school.in");
  // The list already held one card for the former user, so the count alone proves nothing; the
  // approve button shows that the view belongs to the new account.
  ASSERT_TRUE(waitFor([&] {
    return page->tempAccessTab() && page->tempAccessTab()->shownIds().size() == 1 &&
           hasButton(page->tempAccessTab(), id, "grantApprove");
  }));
  // Approved by the NGO administrator, the card follows and the 16 keys are lent.
  ASSERT_TRUE(page->tempAccessTab()->approve(id));
  TempAccessTab* tab = page->tempAccessTab();
  ASSERT_TRUE(waitFor([&] { return chipOf(tab, id) == "active"; }));
  EXPECT_EQ(texts(stored("users/" + teacher).value("tempPermissions")).size(), 16);
  ASSERT_TRUE(tab->revoke(id));
  // The card follows the stored change with a delay, so the chip is awaited before the button and
  // the document are checked.
  ASSERT_TRUE(waitFor([&] { return chipOf(tab, id) == "revoked"; }));
  EXPECT_FALSE(hasButton(tab, id, "grantRevoke"));
  const cloud::Map user = stored("users/" + teacher);
  // Revoking removes the lent keys and leaves the teacher's own role as it was.
  EXPECT_FALSE(user.contains("tempPermissions"));
  EXPECT_EQ(user.value("role").toString(), "teacher");
  // A grant that is already revoked cannot be revoked again; the call reports false.
  EXPECT_FALSE(tab->revoke(id));
  (void)principalUid;
}

// Nothing rewrites a grant when its end passes: the tab shows a one-day loan as expired two days
// later, offers no revoke, and the stored status is left as it was.
TEST_F(PermissionManagementPageTest, AGrantWhoseEndHasPassedShowsExpired) {
  // Lets two days pass at once; it must exist before the grant takes its start time.
  kit::ScopedFakeClock clock;
  const QString teacher = addTeacher("Kavya Rao", 1);
  signInAdmin(UserRole::principal);
  const AppUser principal = read(currentUserProvider);
  const kit::LocalDateTime start = kit::LocalDateTime::now();
  const QString id = await(read(temporaryAccessServiceProvider)
                               .grantAccess(principal, "school_001", teacher, "Kavya Rao",
                                            TemporaryRoleType::attendanceAdmin, start, start + 24h));
  PermissionManagementPage* page = showPermissions();
  ASSERT_TRUE(waitFor([&] { return page->tempAccessTab()->shownIds() == QStringList{id}; }));
  EXPECT_EQ(chipOf(page->tempAccessTab(), id), "active");

  // The loan ends after 24 hours, so advancing by 48 puts the present one day past its end.
  clock.clock.advance(48h);
  // The page is opened anew so that the status is worked out at the advanced time.
  page = showPermissions();
  TempAccessTab* tab = page->tempAccessTab();
  ASSERT_TRUE(waitFor([&] { return tab->shownIds() == QStringList{id}; }));
  EXPECT_EQ(chipOf(tab, id), "expired");
  EXPECT_FALSE(hasButton(tab, id, "grantRevoke"));
  // The missing button is not the only barrier: calling revoke directly is refused too.
  EXPECT_FALSE(tab->revoke(id));
  EXPECT_EQ(grant(id).status, TemporaryAccessStatus::active);
}

// The end itself no longer counts as active: one minute before it the grant is active, at that
// exact moment it is expired. A pending grant runs out in the same way, while revoked and rejected
// stay as they are. A stored expired remains so even a day before the end.
TEST(TemporaryAccessGrantTest, TheStatusAtAMomentFollowsTheEnd) {
  const kit::LocalDateTime end(2026, 1, 2, 9, 0);
  const struct {
    TemporaryAccessStatus stored;
    kit::LocalDateTime at;
    TemporaryAccessStatus shown;
  } cases[] = {
      {TemporaryAccessStatus::active, end - 1min, TemporaryAccessStatus::active},
      {TemporaryAccessStatus::active, end, TemporaryAccessStatus::expired},
      {TemporaryAccessStatus::pending, end + 24h, TemporaryAccessStatus::expired},
      {TemporaryAccessStatus::revoked, end + 24h, TemporaryAccessStatus::revoked},
      {TemporaryAccessStatus::rejected, end + 24h, TemporaryAccessStatus::rejected},
      {TemporaryAccessStatus::expired, end - 24h, TemporaryAccessStatus::expired},
  };
  for (const auto& c : cases) {
    TemporaryAccessGrant grant;
    grant.endDate = end;
    grant.status = c.stored;
    // The stored status is added to the failure text to show which row broke.
    EXPECT_EQ(grant.statusAt(c.at), c.shown) << TemporaryAccessStatusX::name(c.stored).toStdString();
  }
}

TEST_F(PermissionManagementPageTest, TheMatrixCountsTicksThatOutlastTabSwitches) {
  signInAdmin(UserRole::principal);
  PermissionManagementPage* page = showPermissions();
  GranularMatrixTab* matrix = page->matrixTab();
  QList<int> perModule;
  for (FoldingCard* card : matrix->moduleCards())
    perModule << int(card->content()->findChildren<QCheckBox*>().size());
  // Check boxes per module in card order. The twelve numbers add up to 45, the total expected
  // next, so no box lies outside a card.
  EXPECT_EQ(perModule, (QList<int>{4, 5, 5, 4, 5, 3, 3, 4, 3, 3, 3, 3}));
  EXPECT_EQ(matrix->checkCount(), 45);
  // The cards start folded, yet their check boxes already exist and can be counted and ticked.
  EXPECT_FALSE(matrix->moduleCards().first()->isOpen());
  EXPECT_EQ(matrix->checkOf("reports.export")->text(), "Export / निर्यात");

  showTab(page, 1);
  matrix->checkOf("reports.view")->setChecked(true);
  matrix->checkOf("reports.export")->setChecked(true);
  matrix->saveSelection();
  EXPECT_EQ(snack(page), "2 permissions selected — assign via Custom Role or Template");
  // Taking one tick away and saving again shows that the count is taken afresh from the boxes.
  matrix->checkOf("reports.export")->setChecked(false);
  matrix->saveSelection();
  EXPECT_EQ(snack(page), "1 permissions selected — assign via Custom Role or Template");
  // Leaves the tab and returns. The same matrix pointer is used afterwards, so the ticks must
  // survive in the existing widget.
  showTab(page, 3);
  showTab(page, 1);
  EXPECT_TRUE(matrix->checkOf("reports.view")->isChecked());
  // This line counts the keys the signed-in user holds, not the ticks, so the single tick left has
  // no part in it.
  EXPECT_EQ(matrix->effectiveLine(),
            QString::number(read(effectivePermissionsProvider).size()) + " active keys");
}

// Three attempts in a row on one form: an empty name, a blank one and a valid one. What is left in
// the form after each is part of the check.
TEST_F(PermissionManagementPageTest, CustomRolesAreStoredInTheSchoolAndBlankNamesRefused) {
  signInAdmin(UserRole::principal);
  PermissionManagementPage* page = showPermissions();
  CustomRoleTab* tab = page->customRoleTab();
  EXPECT_EQ(tab->chipCount(), 18);
  const QString roles = "schools/school_001/custom_roles";

  // An empty name does nothing at all.
  tab->create();
  drainEvents();
  EXPECT_EQ(snack(page), "");
  EXPECT_EQ(count(roles), 0);

  // Only blanks: the service's refusal in red; name and choice stay.
  tab->chipOf("exam.view")->click();
  // Spaces alone get past the tab's own check for an empty name and reach the service, which
  // refuses them.
  tab->nameField()->setText("   ");
  tab->create();
  ASSERT_TRUE(waitFor([&] { return snack(page) == "Custom role name must not be empty"; }));
  EXPECT_EQ(tab->nameField()->text(), "   ");
  EXPECT_EQ(count(roles), 0);

  // Only the second key is added here. The stored role holds both, which proves that the first
  // choice outlived the refusal.
  tab->chipOf("exam.create")->click();
  tab->nameField()->setText("Exam Clerk");
  tab->create();
  ASSERT_TRUE(waitFor([&] { return snack(page) == "Custom role created"; }));
  // Success clears the name and the chips, whereas the refusal above kept them.
  EXPECT_EQ(tab->nameField()->text(), "");
  EXPECT_TRUE(tab->selectedKeys().isEmpty());
  EXPECT_FALSE(tab->chipOf("exam.view")->isSelected());
  const auto docs = await(cloudApp->serverFirestore().collection(roles).get()).docs();
  // Stops the test unless exactly one role exists, since the first document is read next.
  ASSERT_EQ(docs.size(), 1u);
  EXPECT_EQ(texts(docs.front().data().value("permissions")), (QStringList{"exam.view", "exam.create"}));
  // The list of saved roles is filled separately from the snack bar, so it needs its own wait.
  ASSERT_TRUE(waitFor([&] { return tab->savedRows() == QStringList{"Exam Clerk · 2 permissions"}; }));
}

TEST_F(PermissionManagementPageTest,
       TemplatesOfferOnlyManageableUsersOfTheSchoolAndReplaceTheFormerTemplate) {
  const QString teacher = addTeacher("Kavya Rao", 1);
  addTeacher("Asha Rani", 1, "s2");
  // Same school as the administrator but also a principal, so the list has to leave this person
  // out because of the role.
  addPerson("Meera Joshi", UserRole::principal);
  signInAdmin(UserRole::principal);
  PermissionManagementPage* page = showPermissions();
  PermissionTemplatesTab* tab = page->templatesTab();
  QStringList titles, countsShown;
  for (QWidget* card : tab->cards()) {
    titles << card->findChild<AppText*>("templateTitle")->text();
    countsShown << card->findChild<AppText*>("templateCount")->text();
  }
  EXPECT_EQ(titles.first(), "Exam Admin / परीक्षा एडमिन");
  EXPECT_EQ(countsShown, (QStringList{"7 permissions", "4 permissions", "5 permissions", "8 permissions",
                                      "4 permissions", "4 permissions"}));

  // Gives the teacher a first template, so that the next assignment has something to replace.
  await(read(granularPermissionServiceProvider)
            .assignTemplateToUser(read(currentUserProvider), teacher, "attendance_admin"));
  await(tab->assign("finance_admin"));
  drainEvents();
  // Neither the administrator, another principal, nor the user of another school.
  EXPECT_EQ(comboTexts(inDialogOver<QComboBox>(page, "templateUser")), QStringList{"Kavya Rao"});
  inDialogOver<QPushButton>(page, "templateAssignConfirm")->click();
  ASSERT_TRUE(waitFor([&] { return openDialogOver(page) == nullptr; }));
  const cloud::Map user = stored("users/" + teacher);
  EXPECT_EQ(user.value("permissionTemplateId").toString(), "finance_admin");
  // The list equals the finance keys exactly, so no key of the attendance template is left behind.
  EXPECT_EQ(texts(user.value("templatePermissions")), PermissionTemplates::financeAdmin().permissions.keys());

  // The exam template holds a key a principal may not hand on: refused in the dialog, which stays.
  await(tab->assign("exam_admin"));
  drainEvents();
  inDialogOver<QPushButton>(page, "templateAssignConfirm")->click();
  EXPECT_EQ(refusalIn(page, "templateRefusal"), "Not authorized to give permission exam.export");
  // The refused assignment leaves the former template in force.
  EXPECT_EQ(stored("users/" + teacher).value("permissionTemplateId").toString(), "finance_admin");
  openDialogOver(page)->reject();
  drainEvents();

  // Nobody to offer: nothing opens.
  signInAdmin(UserRole::teacherAdmin, std::nullopt, "tara@school.in");
  // The new account gets a new templates tab. Comparing with the former pointer keeps the test
  // from going on with the previous user's tab.
  ASSERT_TRUE(waitFor([&] { return page->templatesTab() && page->templatesTab() != tab; }));
  // Moves the only teacher out of the school, leaving just principals, whom this account is not
  // offered.
  await(cloudApp->serverFirestore().doc("users/" + teacher).update({{"schoolId", "s3"}}));
  await(page->templatesTab()->assign("attendance_admin"));
  drainEvents();
  EXPECT_EQ(openDialogOver(page), nullptr);
}
