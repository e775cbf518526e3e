/*
 * Drives the student list page against an embedded cloud and reads back what it shows: sections,
 * counts, messages, tiles and action labels. Records are seeded, openList builds the page, and
 * later changes reach it through the live list, so checks after a change wait with spinUntil.
 * Sign-in comes before opening, because the role decides between the list and the denied view.
 * Deleting and approving run as static coroutines that take a QPointer to the page. The offline
 * fixture swaps in a fake network, so saves wait in the sync queue until the sync is run.
 */
#include "student_screens_fixture.h"

#include "cloud/cloud_app.h"
#include "cloud/embedded/embedded_identity.h"
#include "core/network/network_info.h"
#include "core/offline/repositories/student_offline_repository.h"
#include "core/routing/presentation/app_screens.h"
#include "core/sync/firestore_sync_service.h"
#include "shared/widgets/app_chip.h"
#include "shared/widgets/app_text.h"
#include "shared/widgets/select_box.h"
#include "shared/widgets/text_field.h"

#include "support/fake_network_info.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QPointer>

#include <algorithm>

using namespace student_screens_test;

namespace {

class StudentManagementPageTest : public StudentScreensTest {};

// The cloud stands for a project reached over the internet, and the internet is down: the office's
// students wait in the sync queue.
class OfflineStudentListTest : public StudentManagementPageTest {
 protected:
  // Adds to the base fixture's overrides. Connection state and cloud reachability share one fake,
  // so a single switch moves both.
  std::vector<kit::Override> extraOverrides() override {
    std::vector<kit::Override> overrides = StudentManagementPageTest::extraOverrides();
    overrides.push_back(networkInfoProvider.overrideWithValue(m_network));
    overrides.push_back(cloudReachabilityProvider.overrideWithValue(m_network));
    return overrides;
  }
  // Saves a new student through the form, as the office does, beside whatever page is open.
  void saveStudent(const QString& name, const QString& roll) {
    // The form lives on the stack, so the save is awaited to its end before the scope closes.
    StudentFormPage form(*container, kSchool);
    form.nameField()->setText(name);
    form.rollField()->setText(roll);
    form.parentNameField()->setText("Ramesh Sharma");
    form.parentMobileField()->setText("9876543210");
    form.setDateOfBirth("05-03-2016");
    await(StudentFormPage::save(QPointer<StudentFormPage>(&form)));
    drainEvents();
  }
  // Null means either no chip or no tile, so a check for null needs the tile's presence shown
  // separately.
  static AppChip* syncChip(StudentManagementPage* page, const QString& id) {
    QWidget* tile = page->findChild<QWidget*>("studentTile_" + id);
    return tile ? tile->findChild<AppChip*>("studentSyncPending") : nullptr;
  }
  // Empty unless exactly one student is queued, so it has to be called before a second save.
  QString onlyQueuedId() {
    const auto queued = await(container->read(studentOfflineRepositoryProvider).queuedStudents(kSchool));
    return queued.size() == 1 ? queued.front().id : QString();
  }

  // Starts disconnected; the test sets `connected` once it wants the queue applied.
  std::shared_ptr<FakeNetworkInfo> m_network = std::make_shared<FakeNetworkInfo>();
};

}  // namespace

TEST_F(StudentManagementPageTest, EmptySchoolAndOtherRolesSeeNoList) {
  signIn("teacher");
  AppLocale::setHindi(true);
  StudentManagementPage* page = openList();
  ASSERT_TRUE(page);
  EXPECT_EQ(page->messageText(), "कोई छात्र नहीं — छात्र जोड़ें");
  EXPECT_FALSE(page->classBox()->isVisibleTo(page));
  EXPECT_EQ(page->approveAllButton(), nullptr);

  // The first page is closed and the session ended before the next role signs in, so the second
  // page is built for superAdmin alone.
  routed.close();
  AppLocale::setHindi(false);
  await(container->read(authSessionProvider).signOut());
  signIn("superAdmin", kSchool, "root@school.in");
  page = openList();
  ASSERT_TRUE(page);
  EXPECT_TRUE(page->accessDenied());
  EXPECT_TRUE(page->findChild<QWidget*>("permissionDenied"));
  EXPECT_EQ(page->findChild<TextField*>(), nullptr);
}

TEST_F(StudentManagementPageTest, GroupsFiltersAndSaysWhyNothingShows) {
  signIn("principal");
  addStudent("a", {{"name", "Priya"},
                   {"className", "Class_10"},
                   {"rollNumber", "1"},
                   {"studentIdCode", "GSS2026100001"}});
  addStudent(
      "b",
      {{"name", "Rohan"}, {"className", "Class_2"}, {"rollNumber", "4"}, {"parentMobile", "9812345678"}});
  addStudent("c", {{"name", "Aman"}, {"className", "Class_9"}, {"rollNumber", "2"}});
  StudentManagementPage* page = openList();
  ASSERT_TRUE(page);
  // Ordered by class number; as text Class_10 would come first.
  EXPECT_EQ(page->sectionTitles(), QStringList({"Class 2", "Class 9", "Class 10"}));
  EXPECT_EQ(page->classBox()->values(), QStringList({"*", "Class_2", "Class_9", "Class_10"}));
  EXPECT_EQ(page->countText(), "Total 3 students");

  // Search ignores case and looks into the ID code here, into the parent's mobile next.
  page->searchField()->setText("gss2026");
  EXPECT_EQ(page->shownStudentIds(), QStringList({"a"}));
  page->searchField()->setText("98123");
  EXPECT_EQ(page->shownStudentIds(), QStringList({"b"}));
  page->searchField()->setText("nobody");
  EXPECT_EQ(page->messageText(), "No results");

  page->searchField()->setText("");
  // With one class chosen the section titles go and the count names the class instead.
  ASSERT_TRUE(page->classBox()->choose("Class_9"));
  EXPECT_EQ(page->countText(), "Total 1 students — Class 9");
  EXPECT_TRUE(page->sectionTitles().isEmpty());
  // Priya is in Class_10, so the search stays inside the chosen Class_9.
  page->searchField()->setText("Priya");
  EXPECT_EQ(page->messageText(), "No results");
  page->searchField()->setText("");
  EXPECT_EQ(page->shownStudentIds(), QStringList({"c"}));
  EXPECT_EQ(page->actionsOf("c"), QStringList({"🖨  ID Card", "Edit", "Delete"}));
  // The chosen class's last student moves away.
  await(
      cloudApp->serverFirestore().doc("schools/s1/students/c").update(cloud::Map{{"className", "Class_2"}}));
  // The write goes straight to the server, so the page has to hear of it through its live list.
  // Class_9 stays chosen though nobody is left in it, and with an empty search the message speaks
  // of the class, not of results.
  spinUntil([page] { return page->shownStudentIds().isEmpty(); });
  EXPECT_EQ(page->messageText(), "No students in this class");
}

namespace {

// The tile of a student that the page shows now (a tile let go may linger hidden until deleted).
QWidget* shownStudentTile(StudentManagementPage* page, const QString& id) {
  for (QWidget* tile : page->findChildren<QWidget*>("studentTile_" + id)) {
    if (tile->isVisibleTo(page)) return tile;
  }
  return nullptr;
}

}  // namespace

TEST_F(StudentManagementPageTest, TypingShowsTheTilesThereAreAndAChangedRecordGetsANewOne) {
  signIn("principal");
  addStudent("a", {{"name", "Priya"}, {"className", "Class_10"}, {"rollNumber", "1"}});
  addStudent("b", {{"name", "Rohan"}, {"className", "Class_2"}, {"rollNumber", "4"}});
  StudentManagementPage* page = openList();
  ASSERT_TRUE(page);
  // Guarded: a tile let go is deleted, and a new one may be given the very address the old one had.
  const QPointer<QWidget> priya = shownStudentTile(page, "a");
  const QPointer<QWidget> rohan = shownStudentTile(page, "b");
  ASSERT_TRUE(priya && rohan);
  // Each text filters the list again: the P words drop Rohan and Roh drops Priya, before the empty
  // text brings both back. The tiles must be the same widgets afterwards, not rebuilt ones.
  for (const char* typed : {"P", "Pr", "Pri", "", "Roh", ""}) page->searchField()->setText(typed);
  drainEvents();
  EXPECT_EQ(page->shownStudentIds(), QStringList({"b", "a"}));
  EXPECT_EQ(shownStudentTile(page, "a"), priya.data());
  EXPECT_EQ(shownStudentTile(page, "b"), rohan.data());

  await(cloudApp->serverFirestore().doc("schools/s1/students/a").update(cloud::Map{{"name", "Priya Devi"}}));
  // A tile must exist and differ from the old one. Without the first half, a moment between
  // removal and rebuild, when the lookup gives null, would end the wait too early.
  spinUntil([&] { return shownStudentTile(page, "a") && shownStudentTile(page, "a") != priya.data(); });
  QWidget* renamed = shownStudentTile(page, "a");
  ASSERT_TRUE(renamed);
  QStringList names;
  for (const AppText* text : renamed->findChildren<AppText*>("studentName")) names << text->biText().text();
  EXPECT_EQ(names, QStringList({"Priya Devi"}));
  // Rohan's record did not change, so his tile must not be replaced either.
  EXPECT_EQ(shownStudentTile(page, "b"), rohan.data());
}

TEST_F(StudentManagementPageTest, BulkImportButtonOnlyWhileItsPageExists) {
  signIn("teacher");
  for (const bool built : {false, true}) {
    // Set before openList so that the page being built sees the answer; `built` is copied into the
    // check, which stays set after this round of the loop.
    ScreenEntries::setCheck(
        [built](const QString& location) { return location != "/student_bulk_import" || built; });
    StudentManagementPage* page = openList();
    ASSERT_TRUE(page);
    EXPECT_EQ(page->findChild<QWidget*>("bulkImportAction") != nullptr, built);
  }
  // The check is shared static state and would carry over into later tests.
  ScreenEntries::setCheck({});
}

TEST_F(StudentManagementPageTest, DeleteRemovesRecordLoginAndWritesAudit) {
  signIn("teacher");
  addStudent(
      "a",
      {{"name", "Priya"}, {"className", "Class_8"}, {"rollNumber", "1"}, {"studentIdCode", "GSS2026080001"}});
  addStudent(
      "b",
      {{"name", "Rohan"}, {"className", "Class_8"}, {"rollNumber", "2"}, {"studentIdCode", "GSS2026080002"}});
  // Rohan has a login; Priya has none.
  const QString login = "gss2026080002@s1.student.local";
  // The address joins the lower-case ID code and the school's id. The profile given to
  // removeStudent below carries just id and code, and this account must still be found and
  // deleted.
  const QString uid = await(cloudApp->identityAdmin()->createAccount(login, "secret1"));
  const cloud::Map profile{{"name", "Rohan"},
                           {"email", login},
                           {"role", "student"},
                           {"status", "approved"},
                           {"schoolId", kSchool}};
  await(cloudApp->serverFirestore().doc("users/" + uid).set(profile));
  cloudApp->identityAdmin()->setCustomClaims(uid, claimsForProfile(profile));
  StudentManagementPage* page = openList();
  ASSERT_TRUE(page);
  QPointer<StudentManagementPage> p(page);
  StudentProfile priya;
  priya.id = "a";
  priya.studentIdCode = "GSS2026080001";
  // Priya has no account, and a missing login must not turn the deletion into a failure.
  EXPECT_TRUE(await(StudentManagementPage::removeStudent(p, priya)));
  EXPECT_FALSE(studentDoc("a"));
  StudentProfile rohan;
  rohan.id = "b";
  rohan.studentIdCode = "GSS2026080002";
  EXPECT_TRUE(await(StudentManagementPage::removeStudent(p, rohan)));
  EXPECT_FALSE(studentDoc("b"));
  EXPECT_FALSE(cloudApp->identityAdmin()->findByEmail(login));
  EXPECT_EQ(auditEntries(),
            (QList<QPair<QString, QString>>{{"delete_student", "a"}, {"delete_student", "b"}}));
}

TEST_F(StudentManagementPageTest, FailedRecordDeletionTouchesNothingElse) {
  signIn("principal");
  addStudent(
      "a",
      {{"name", "Priya"}, {"className", "Class_8"}, {"rollNumber", "1"}, {"studentIdCode", "GSS2026080001"}});
  const QString login = "gss2026080001@s1.student.local";
  // This account is there to show that the login survives when the record could not be deleted.
  await(cloudApp->identityAdmin()->createAccount(login, "secret1"));
  StudentManagementPage* page = openList();
  ASSERT_TRUE(page);
  StudentProfile priya;
  priya.id = "a";
  priya.studentIdCode = "GSS2026080001";
  // Armed after the list has been opened, so that the one failure hits the deletion and not the
  // page's first read.
  cloudApp->faults().failNext("internal", 1, "database down");
  // The login and the audit entry stay untouched below, so the record has to be deleted before
  // either of them is dealt with.
  EXPECT_FALSE(await(StudentManagementPage::removeStudent(QPointer<StudentManagementPage>(page), priya)));
  EXPECT_TRUE(studentDoc("a"));
  EXPECT_TRUE(cloudApp->identityAdmin()->findByEmail(login));
  EXPECT_TRUE(auditEntries().isEmpty());
}

TEST_F(StudentManagementPageTest, ApproveAllCountsSuccessesAndTheButtonGoes) {
  signIn("teacher");
  for (const QString& id : {"a", "b", "c"})
    addStudent(
        id, {{"name", "Student " + id}, {"className", "Class_5"}, {"rollNumber", id}, {"status", "pending"}});
  // One of the three cannot be written.
  cloudApp->setDocumentWriteRules([](const cloud::WriteCaller&, const cloud::DocumentChange& change,
                                     const std::vector<cloud::DocumentChange>&) -> std::optional<QString> {
    // Returning a text refuses the write, nullopt lets it through. Student b sits between a and c,
    // so stopping at the first refusal would approve one, not two.
    if (change.path == "schools/s1/students/b") return QString("permission-denied: locked");
    return std::nullopt;
  });
  AppLocale::setHindi(true);
  StudentManagementPage* page = openList();
  ASSERT_TRUE(page);
  ASSERT_TRUE(page->approveAllButton());
  EXPECT_EQ(page->actionsOf("a").first(), "स्वीकृत करें");
  QPointer<StudentManagementPage> p(page);
  EXPECT_EQ(await(StudentManagementPage::approveAll(p)), 2);
  EXPECT_EQ(snack(page), "2 छात्र approve किए गए");
  EXPECT_EQ(studentDoc("a")->value("status").toString(), "approved");
  EXPECT_EQ(studentDoc("b")->value("status").toString(), "pending");
  spinUntil([page] { return !page->isLoading(); });
  // Student b is still pending, so the button stays until the last one is approved.
  ASSERT_TRUE(page->approveAllButton());

  cloudApp->setDocumentWriteRules({});
  StudentProfile b = StudentProfile::fromFirestore("b", *studentDoc("b"));
  await(StudentManagementPage::approve(p, b));
  spinUntil([page] { return page->approveAllButton() == nullptr; });
  EXPECT_EQ(page->approveAllButton(), nullptr);
}

TEST_F(StudentManagementPageTest, PermissionErrorRetriesAfterThreeSeconds) {
  // In place before the page exists, so the retry is timed by the fake clock and the test does not
  // wait three real seconds.
  kit::ScopedFakeClock clock;
  signIn("teacher");
  StudentManagementPage* page = openList();
  ASSERT_TRUE(page);
  // The list's failure as the live query reports a refusal.
  container->read(studentsProvider, kSchool)
      .setState(kit::AsyncValue<QList<StudentProfile>>::error("permission-denied: no claims yet"));
  drainEvents();
  ASSERT_TRUE(page->showsErrorView());
  EXPECT_EQ(page->messageText(), "Connecting to server… please wait.");
  addStudent("a", {{"name", "Priya"}, {"className", "Class_8"}, {"rollNumber", "1"}});
  // kRetryMs is the page's own delay, so the test follows when it changes.
  clock.clock.advance(std::chrono::milliseconds(StudentManagementPage::kRetryMs));
  spinUntil([page] { return !page->shownStudentIds().isEmpty(); });
  EXPECT_EQ(page->shownStudentIds(), QStringList({"a"}));

  container->read(studentsProvider, kSchool)
      .setState(kit::AsyncValue<QList<StudentProfile>>::error("unavailable: server down"));
  drainEvents();
  // This error is shown with its text; the permission refusal above got the waiting message
  // instead.
  EXPECT_EQ(page->messageText(), "Error: unavailable: server down");
}

TEST_F(OfflineStudentListTest, AQueuedStudentShowsAsPendingUntilTheQueueIsApplied) {
  signIn("principal");
  addSchool();
  // Goes to the cloud directly although the app is offline, so the list mixes a stored and a
  // queued student.
  addStudent("a", {{"name", "Aman"}, {"className", "Class_8"}, {"rollNumber", "1"}});
  saveStudent("Priya Sharma", "7");
  const QString first = onlyQueuedId();
  ASSERT_FALSE(first.isEmpty());
  ASSERT_FALSE(studentDoc(first));

  AppLocale::setHindi(true);
  StudentManagementPage* page = openList();
  ASSERT_TRUE(page);
  spinUntil([&] { return page->shownStudentIds().contains(first); });
  EXPECT_EQ(page->shownStudentIds().size(), 2);
  EXPECT_EQ(page->countText(), "कुल 2 छात्र");
  EXPECT_TRUE(page->isQueued(first));
  EXPECT_FALSE(page->isQueued("a"));
  ASSERT_TRUE(syncChip(page, first));
  EXPECT_EQ(syncChip(page, first)->biText().text(), "सिंक बाकी");
  EXPECT_FALSE(syncChip(page, "a"));
  // The record is not in the cloud yet: nothing there to change or delete.
  EXPECT_FALSE(page->trigger(first, StudentManagementPage::StudentAction::edit));
  EXPECT_FALSE(page->trigger(first, StudentManagementPage::StudentAction::remove));
  // The labels stay in place; it is trigger that refuses while the student is queued.
  EXPECT_EQ(page->actionsOf(first), QStringList({"प्रिंट", "संपादित करें", "हटाएँ"}));

  // A student saved while the list is open joins it.
  saveStudent("Rohan Verma", "9");
  spinUntil([page] { return page->shownStudentIds().size() == 3; });
  ASSERT_EQ(page->shownStudentIds().size(), 3);
  for (const QString& id : page->shownStudentIds()) EXPECT_EQ(page->isQueued(id), id != "a");

  m_network->connected = true;
  const SyncResult result = await(container->read(firestoreSyncServiceProvider).syncAll(kSchool));
  EXPECT_TRUE(result.success);
  ASSERT_TRUE(studentDoc(first));
  // The length is checked as well: none_of is true of an empty or shortened list, which could
  // appear between leaving the queue and arriving from the cloud.
  const auto noneQueued = [page] {
    const QStringList shown = page->shownStudentIds();
    return shown.size() == 3 && std::none_of(shown.begin(), shown.end(),
                                             [page](const QString& id) { return page->isQueued(id); });
  };
  spinUntil(noneQueued);
  // The wait may end by timing out, so the condition is checked once more.
  EXPECT_TRUE(noneQueued());
  for (const QString& id : page->shownStudentIds()) {
    SCOPED_TRACE(id.toStdString());
    EXPECT_FALSE(page->isQueued(id));
    EXPECT_FALSE(syncChip(page, id));
  }
  EXPECT_TRUE(await(container->read(studentOfflineRepositoryProvider).queuedStudents(kSchool)).empty());
  // The record reached the cloud under the id it was queued with, so the same id can now be
  // edited.
  EXPECT_TRUE(page->trigger(first, StudentManagementPage::StudentAction::edit));
}
