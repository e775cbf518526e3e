/*
 * Checks the hierarchical administration page through its request dialog and its four tabs: roles,
 * matrix, approvals and tree. Tests sign in an administrator, add people or requests to the test
 * cloud, show the page, and act through its tabs and dialogs. The lists follow the database live,
 * so waitFor() precedes reading them. Outcomes are checked twice, on the screen and in the stored
 * documents, because a refusal must both say why and leave the data as it was. Some tests also
 * compare the account's claims, which are kept apart from the user document.
 */
#include "core/admin/services/hierarchical_admin_service.h"
#include "features/admin/presentation/admin_refusal.h"
#include "core/navigation/app_page_scaffold.h"
#include "kit/date_time.h"
#include "kit/format.h"
#include "shared/widgets/action_button.h"
#include "shared/widgets/app_text.h"
#include "shared/widgets/notice.h"
#include "shared/widgets/text_field.h"

#include "hierarchy_fixture.h"

#include <QComboBox>
#include <QDateTime>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace admin_test;

namespace {

class HierarchicalAdminPageTest : public HierarchyFixture {
 protected:
  static QStringList comboTexts(QComboBox* combo) {
    QStringList out;
    for (int i = 0; i < combo->count(); ++i) out << combo->itemText(i);
    return out;
  }
  static QStringList tabTexts(QTabBar* tabs) {
    QStringList out;
    for (int i = 0; i < tabs->count(); ++i) out << tabs->tabText(i);
    return out;
  }
  // Status and role are read from the stored user document, not from the screen, so they show what
  // was really written.
  QString status(const QString& uid) { return stored("users/" + uid).value("status").toString(); }
  QString role(const QString& uid) { return stored("users/" + uid).value("role").toString(); }
  AppUser signedIn() { return read(currentUserProvider); }
};

}  // namespace

TEST_F(HierarchicalAdminPageTest, OnlyAdministratorsGetInAndEachIsOfferedTheRolesItMayRequest) {
  AppLocale::setHindi(false);
  signInAdmin(UserRole::teacher);
  HierarchicalAdminPage* denied = show();
  EXPECT_TRUE(denied->accessDenied());
  EXPECT_EQ(AppPageScaffold::of(denied->findChild<QWidget*>("accessDenied"))->title(), "Admin RBAC");
  EXPECT_EQ(denied->findChild<AppText*>("accessDenied")->text(), "Access Denied");
  // The same label is read again after the switch, so the refusal has to change its language in
  // place.
  AppLocale::setHindi(true);
  EXPECT_EQ(denied->findChild<AppText*>("accessDenied")->text(), "पहुँच अस्वीकृत");
  EXPECT_EQ(denied->createAdminButton(), nullptr);
  AppLocale::setHindi(false);

  struct Case {
    UserRole role;
    const char* email;
    QStringList offered;
  };
  // The roles are compared in order, since the first one is preselected. An administrator is
  // offered just the roles it may create: the NGO administrator a single one, the principal four.
  const Case cases[] = {
      {UserRole::principal,
       "p@school.in",
       {"📋 Teacher Admin", "👩\u200d🏫 Teacher", "👨\u200d👩\u200d👧 Parent", "📚 Student"}},
      {UserRole::teacherAdmin, "ta@school.in", {"👩\u200d🏫 Teacher", "📚 Student", "👨\u200d👩\u200d👧 Parent"}},
      {UserRole::ngoAdmin, "n@school.in", {"🎓 Principal Admin"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.email);
    signInAdmin(c.role, c.role == UserRole::ngoAdmin ? std::optional<QString>("n1") : std::nullopt, c.email);
    // The screen follows the signed-in user.
    ASSERT_TRUE(waitFor([&] { return !denied->accessDenied(); }));
    ASSERT_TRUE(denied->createAdminButton());
    // The dialog is opened anew for each role, as its choices belong to the user signed in at that
    // time. Rejecting it at the end of the pass clears the way for the next.
    denied->openRequestDialog();
    auto* combo = inDialog<QComboBox>(denied, "requestRole");
    ASSERT_TRUE(combo);
    EXPECT_EQ(comboTexts(combo), c.offered);
    EXPECT_EQ(combo->currentIndex(), 0);
    denied->openDialog()->reject();
    drainEvents();
  }
}

TEST_F(HierarchicalAdminPageTest, ARequestIsFiledAsTypedAndARefusalKeepsTheDialogOpen) {
  signInAdmin(UserRole::principal);
  HierarchicalAdminPage* page = show();
  page->openRequestDialog();
  // Blanks and capitals are typed on purpose: the stored request must hold them unchanged.
  inDialog<QLineEdit>(page, "requestName")->setText(" Nina ");
  inDialog<QLineEdit>(page, "requestEmail")->setText("Nina@School.in");
  inDialog<QComboBox>(page, "requestRole")->setCurrentIndex(1);  // Teacher
  // The write fails: the red message says why and the dialog stays.
  cloudApp->faults().failNext("permission-denied", 1);
  inDialog<QPushButton>(page, "requestSubmit")->click();
  auto* refusal = inDialog<Notice>(page, "requestRefusal");
  ASSERT_TRUE(refusal);
  ASSERT_TRUE(waitFor([&] { return refusal->hasMessage(); }));
  EXPECT_FALSE(refusal->text().isEmpty());
  // The refused attempt must leave no half-written request behind.
  EXPECT_EQ(await(cloudApp->serverFirestore().collection("admin_requests").get()).size(), 0);

  // Nothing is typed again: the request stored below proves that the dialog kept its fields
  // through the refusal.
  inDialog<QPushButton>(page, "requestSubmit")->click();
  ASSERT_TRUE(waitFor([&] { return page->openDialog() == nullptr; }));
  const auto requests = await(cloudApp->serverFirestore().collection("admin_requests").get());
  ASSERT_EQ(requests.size(), 1);
  const cloud::Map request = requests.docs()[0].data();
  EXPECT_EQ(request.value("targetName").toString(), " Nina ");
  EXPECT_EQ(request.value("targetEmail").toString(), "Nina@School.in");
  EXPECT_EQ(request.value("requestedRole").toString(), "teacher");
  // The dialog has no school field here to fill in; the request takes the school of the principal
  // who files it.
  EXPECT_EQ(request.value("schoolId").toString(), "school_001");
}

TEST_F(HierarchicalAdminPageTest, InsideTheConsoleTheTabsAndTheButtonStandWithoutAnAppBar) {
  signInAdmin(UserRole::superAdmin);
  AppLocale::setHindi(false);
  startHierarchyRouter();
  // The same page is opened on its own route and inside the console. Title, tabs and button must
  // agree; the app bar is what differs.
  for (const bool inConsole : {false, true}) {
    SCOPED_TRACE(inConsole);
    go(inConsole ? "/admin/security/rbac" : "/hierarchical_admin");
    HierarchicalAdminPage* page = routedPage(inConsole);
    ASSERT_TRUE(page);
    AppPageScaffold* frame = AppPageScaffold::of(page->rolesTab());
    EXPECT_EQ(frame->hasChrome(), !inConsole);
    EXPECT_EQ(frame->title(), "Hierarchical Admin");
    EXPECT_EQ(tabTexts(page->tabBar()), (QStringList{"Roles", "Matrix", "Approvals", "Tree"}));
    EXPECT_TRUE(page->tabBar()->isVisibleTo(window.get()));
    EXPECT_EQ(page->tabBar()->currentIndex(), 0);
    // In the console the strip lies in the page's own body, on its own route in the app bar.
    EXPECT_EQ(frame->body()->isAncestorOf(page->tabBar()), inConsole);
    ASSERT_TRUE(page->createAdminButton());
    EXPECT_TRUE(page->createAdminButton()->isVisibleTo(window.get()));
    // Tabs count from 0, so 3 is "Tree".
    showTab(page, 3);
    EXPECT_TRUE(page->treeTab()->isVisibleTo(window.get()));
  }
}

TEST_F(HierarchicalAdminPageTest, TheRolesTabListsWhomThePrincipalManagesWithWhatEachAccountOffers) {
  const QString self = signInAdmin(UserRole::principal);
  const QString approved = addPerson("Kavya Rao", UserRole::teacher);
  const QString suspended = addPerson("Dev Verma", UserRole::teacher, "suspended");
  const QString pending = addPerson("Mira Das", UserRole::student, "pending");
  const QString deactivated = addPerson("Om Jain", UserRole::parent, "deactivated");
  // This teacher belongs to another school, and the next person stands above a principal. Neither
  // may appear, which leaves four of the six people added.
  addPerson("Far Away", UserRole::teacher, "approved", QString("s2"));
  addPerson("Root Admin", UserRole::superAdmin, "approved", QString("hq"));
  AppLocale::setHindi(false);
  HierarchicalAdminPage* page = show();
  RoleManagementTab* tab = page->rolesTab();
  ASSERT_TRUE(waitFor([&] { return tab->shownUids().size() == 4; }));
  // The principal is in the same school too, but must not be offered changes to their own account.
  EXPECT_FALSE(tab->shownUids().contains(self));

  struct Case {
    QString uid;
    QStringList menu;
    const char* status;
  };
  // The menu depends on the status: an approved account can be suspended or disabled, a suspended
  // or deactivated one reactivated, and a pending one just given another role. The stored
  // "deactivated" is shown as "Disabled".
  const Case cases[] = {
      {approved, {"Suspend", "Disable", "Change Role"}, "Teacher · Approved"},
      {suspended, {"Reactivate", "Change Role"}, "Teacher · Suspended"},
      {pending, {"Change Role"}, "Student · Pending Approval"},
      {deactivated, {"Reactivate", "Change Role"}, "Parent · Disabled"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(tab->menuOf(c.uid), c.menu);
    // The middle dot takes two bytes in UTF-8; read as Latin-1 it would become two characters and
    // not match.
    EXPECT_EQ(tab->cardOf(c.uid)->findChild<AppText*>("roleCardStatus")->text(), QString::fromUtf8(c.status));
  }

  // No confirmation; the card follows the live list.
  ASSERT_TRUE(tab->choose(approved, RoleMenuEntry::suspend));
  ASSERT_TRUE(waitFor([&] { return tab->menuOf(approved) == QStringList({"Reactivate", "Change Role"}); }));
  EXPECT_EQ(status(approved), "suspended");
  ASSERT_TRUE(tab->choose(deactivated, RoleMenuEntry::reactivate));
  ASSERT_TRUE(waitFor([&] { return status(deactivated) == "approved"; }));
  // A pending account has no "Disable" entry, so the choice is turned down at once.
  EXPECT_FALSE(tab->choose(pending, RoleMenuEntry::disable));

  // A change that fails shows why in red and changes nothing.
  cloudApp->faults().failNext("permission-denied", 1);
  // True although the write will fail: the entry is on offer, and the failure is reported
  // afterwards in the snack bar.
  ASSERT_TRUE(tab->choose(suspended, RoleMenuEntry::reactivate));
  ASSERT_TRUE(waitFor([&] { return !snack(page).isEmpty(); }));
  EXPECT_EQ(AppSnackBar::current(page)->background(), AppColors::color(AppColors::danger));
  EXPECT_EQ(status(suspended), "suspended");
}

// A suspension is written even when the server cannot put it into the account's claims; the tab then says
// that the account is not bound by it yet (so does a reactivation), in either language and size.
TEST_F(HierarchicalAdminPageTest, AStatusChangeTheClaimsDidNotTakeSaysSo) {
  signInAdmin(UserRole::principal);
  const QString kavya = addPerson("Kavya Rao", UserRole::teacher);
  // Replaces the server function that copies a user's status into the claims with one that fails
  // on each call.
  cloudApp->functions().registerHandler(
      "syncUserClaims", [](const cloud::CallContext&, const cloud::Value&) -> QCoro::Task<cloud::Map> {
        throw cloud::CloudException("internal", "claims store unavailable");
        // Not reached, but needed: co_return makes the lambda a coroutine, so the exception
        // travels in its task and surfaces when the task is awaited. Without it the body would be
        // an ordinary function that throws while being called.
        co_return {};
      });
  const struct {
    bool hindi;
    int width, height;
  } shots[] = {{false, 1280, 720}, {true, 1280, 720}, {false, 1920, 1080}, {true, 1920, 1080}};
  // The account is shared by the four passes, so they alternate: suspend, reactivate, suspend,
  // reactivate. Both directions are thus seen, the suspension in English and the reactivation in
  // Hindi.
  for (const auto& shot : shots) {
    SCOPED_TRACE(shot.width);
    AppLocale::setHindi(shot.hindi);
    HierarchicalAdminPage* page = show({}, shot.width, shot.height);
    RoleManagementTab* tab = page->rolesTab();
    ASSERT_TRUE(waitFor([&] { return tab->shownUids().contains(kavya); }));
    // Read before the choice, because the expected status below depends on where this pass
    // started.
    const bool suspending = status(kavya) == "approved";
    ASSERT_TRUE(tab->choose(kavya, suspending ? RoleMenuEntry::suspend : RoleMenuEntry::reactivate));
    ASSERT_TRUE(waitFor([&] { return !snack(page).isEmpty(); }));
    EXPECT_EQ(snack(page), AdminRefusal::unclaimedText());
    // A warning and not the red of a failure, since the status itself was written.
    EXPECT_EQ(AppSnackBar::current(page)->background(), AppColors::color(AppColors::warning));
    EXPECT_EQ(status(kavya), suspending ? "suspended" : "approved");
    // The claims still say "approved" in every pass, also after a suspension: the sync that would
    // change them fails.
    EXPECT_EQ(cloudApp->identityAdmin()->findByUid(kavya)->claims.value("status").toString(), "approved");
    savePicture(*window, QStringLiteral("unclaimed-status-%1-%2").arg(shot.hindi ? "hi" : "en").arg(shot.width));
  }
}

TEST_F(HierarchicalAdminPageTest, TheAssignRoleDialogOffersTheCreatableRolesAndStaysOpenOnARefusal) {
  signInAdmin(UserRole::principal);
  const QString pending = addPerson("Mira Das", UserRole::student, "pending");
  HierarchicalAdminPage* page = show();
  RoleManagementTab* tab = page->rolesTab();
  ASSERT_TRUE(waitFor([&] { return tab->shownUids().size() == 1; }));
  ASSERT_TRUE(tab->choose(pending, RoleMenuEntry::changeRole));
  AppDialog* dialog = page->openDialog();
  ASSERT_TRUE(dialog);
  EXPECT_EQ(dialog->titleText()->text(), "Assign Role — Mira Das");
  auto* combo = inDialog<QComboBox>(page, "assignRoleChoice");
  EXPECT_EQ(comboTexts(combo), (QStringList{"Teacher Admin", "Teacher", "Parent", "Student"}));
  EXPECT_EQ(combo->currentIndex(), 0);
  // Index 1 is "Teacher", the role the refusal below has to name.
  combo->setCurrentIndex(1);

  // Moved out of the principal's school meanwhile: refused, and the dialog stays with the reason.
  await(cloudApp->serverFirestore().doc("users/" + pending).update({{"schoolId", "s2"}}));
  inDialog<QPushButton>(page, "assignRoleSave")->click();
  auto* refusal = inDialog<Notice>(page, "assignRoleRefusal");
  ASSERT_TRUE(waitFor([&] { return refusal->hasMessage(); }));
  EXPECT_EQ(refusal->text(), "Cannot assign Teacher");
  // The same dialog object, not a new one with the choice reset.
  EXPECT_EQ(page->openDialog(), dialog);
  EXPECT_EQ(role(pending), "student");

  // Back in the school, the untouched choice can be saved from the same dialog. The refusal left
  // no lasting block.
  await(cloudApp->serverFirestore().doc("users/" + pending).update({{"schoolId", "school_001"}}));
  inDialog<QPushButton>(page, "assignRoleSave")->click();
  ASSERT_TRUE(waitFor([&] { return page->openDialog() == nullptr; }));
  EXPECT_EQ(role(pending), "teacher");
}

namespace {

// Adds helpers for the approval queue. Requests are created through the service as the signed-in
// user, so a test has to sign in first.
class ApprovalsTest : public HierarchicalAdminPageTest {
 protected:
  // A pending request of the principal for `email`, optionally naming an account.
  QString request(const QString& email, std::optional<QString> targetUid = std::nullopt) {
    const QString id = await(read(hierarchicalAdminServiceProvider)
                                 .createAdminRequest(signedIn(), UserRole::teacher, email, "Nina"));
    // The request is created without an account, so the uid is written into the stored document
    // afterwards.
    if (targetUid)
      await(cloudApp->serverFirestore().doc("admin_requests/" + id).update({{"targetUid", *targetUid}}));
    return id;
  }
  QString requestStatus(const QString& id) {
    return stored("admin_requests/" + id).value("status").toString();
  }
  // Opens the approve dialog of `id`, types `uid` and confirms.
  void approveWith(HierarchicalAdminPage* page, const QString& id, const QString& uid) {
    // Fails here if the request cannot be approved, before a field is looked up in a dialog that
    // did not open.
    ASSERT_TRUE(page->approvalsTab()->approve(id));
    auto* field = inDialog<QLineEdit>(page, "approveTargetUid");
    ASSERT_TRUE(field);
    field->setText(uid);
    inDialog<QPushButton>(page, "approveConfirm")->click();
  }
};

}  // namespace

TEST_F(ApprovalsTest, ATypedAccountMustExistBelongHereAndCarryTheRequestsEmail) {
  signInAdmin(UserRole::principal);
  // A public user outside the principal's school who may still be approved, unlike the teacher of
  // "s2" below.
  const QString applicant = addPerson("Nina Rao", UserRole::publicUser, "pending", QString("lumora_open"));
  const QString other = addPerson("Kavya Rao", UserRole::teacher, "pending");
  const QString far = addPerson("Far Away", UserRole::teacher, "pending", QString("s2"));
  AppLocale::setHindi(false);
  HierarchicalAdminPage* page = show();
  ApprovalQueueTab* tab = page->approvalsTab();
  EXPECT_EQ(tab->emptyText(), "No pending approvals");
  // Blanks and capitals around the applicant's address: the approval at the end succeeds, so the
  // comparison of addresses has to ignore both.
  const QString id = request(" NINA@school.in ");
  showTab(page, 2);
  ASSERT_TRUE(waitFor([&] { return tab->shownIds() == QStringList{id}; }));
  EXPECT_EQ(tab->cardOf(id)->findChild<AppText*>("approvalRequestedBy")->text(),
            "Requested by Ravi Kumar · School: school_001");

  struct Case {
    QString uid;
    QString refusal;
  };
  // One row for each refusal: an account that does not exist, one of another school, and one of
  // this school with a different e-mail.
  const Case cases[] = {
      {"nobody", "No account has the user ID nobody"},
      {far, "Not authorized to approve this request"},
      {other, "The account's e-mail is not the one the request names"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.uid.toStdString());
    approveWith(page, id, c.uid);
    auto* refusal = inDialog<Notice>(page, "approveRefusal");
    ASSERT_TRUE(waitFor([&] { return refusal && refusal->hasMessage(); }));
    EXPECT_EQ(refusal->text(), c.refusal);
    // Closing the dialog decides nothing: the request stays pending and can be opened again in the
    // next pass.
    page->openDialog()->reject();
    drainEvents();
  }
  EXPECT_EQ(requestStatus(id), "pending");
  // A mistyped user ID must not create a user document. The accounts named in the other two
  // refusals are unchanged as well.
  EXPECT_FALSE(await(cloudApp->serverFirestore().doc("users/nobody").get()).exists());
  EXPECT_EQ(status(other), "pending");
  EXPECT_EQ(stored("users/" + far).value("schoolId").toString(), "s2");

  // The blanks around the uid are trimmed off; with them no account would be found.
  approveWith(page, id, " " + applicant + " ");
  ASSERT_TRUE(waitFor([&] { return page->openDialog() == nullptr; }));
  EXPECT_EQ(requestStatus(id), "approved");
  EXPECT_EQ(status(applicant), "approved");
  // Approval gives the account the role and the school of the request, in place of the public role
  // and the open school it had.
  EXPECT_EQ(role(applicant), "teacher");
  EXPECT_EQ(stored("users/" + applicant).value("schoolId").toString(), "school_001");
  ASSERT_TRUE(waitFor([&] { return tab->shownIds().isEmpty(); }));
}

TEST_F(ApprovalsTest, AnEmptyFieldOnlyMarksTheRequestAndRejectingRejectsItsAccount) {
  signInAdmin(UserRole::principal);
  const QString named = addPerson("Kavya Rao", UserRole::teacher, "pending");
  HierarchicalAdminPage* page = show();
  const QString bare = request("new@school.in");
  const QString withAccount = request("kavya@school.in", named);
  ApprovalQueueTab* tab = page->approvalsTab();
  ASSERT_TRUE(waitFor([&] { return tab->shownIds().size() == 2; }));
  // Counted before the approval, so that a user document created by it would show.
  const int users = await(cloudApp->serverFirestore().collection("users").get()).size();

  // With no uid typed there is no account to approve. The request is marked approved, gains no
  // "targetUid", and no user is written.
  approveWith(page, bare, "");
  ASSERT_TRUE(waitFor([&] { return requestStatus(bare) == "approved"; }));
  EXPECT_FALSE(stored("admin_requests/" + bare).contains("targetUid"));
  EXPECT_EQ(await(cloudApp->serverFirestore().collection("users").get()).size(), users);

  // Rejecting asks for nothing in a dialog, and it reaches further than the request: the account
  // named in it becomes "rejected" too.
  ASSERT_TRUE(tab->reject(withAccount));
  ASSERT_TRUE(waitFor([&] { return requestStatus(withAccount) == "rejected"; }));
  EXPECT_EQ(status(named), "rejected");
  ASSERT_TRUE(waitFor([&] { return tab->shownIds().isEmpty(); }));
}

TEST_F(HierarchicalAdminPageTest, TheMatrixShowsTwelveCapabilitiesForSevenRolesAndTheCreationLines) {
  // The matrix needs neither a page nor a signed-in user. It is built before the language is set,
  // so the English texts also show that it follows a switch.
  PermissionMatrixTab tab;
  AppLocale::setHindi(false);
  EXPECT_EQ(tab.tableRows(), 13);  // the heading row and twelve capabilities
  // One column for the capability's name and seven for the roles. Two of these are headed
  // "Teacher", so the checks below go by index and not by heading.
  EXPECT_EQ(tab.tableColumns(), 8);
  QStringList headings;
  for (int c = 0; c < tab.tableColumns(); ++c) headings << tab.cellText(0, c);
  EXPECT_EQ(headings, (QStringList{"Permission", "Super", "NGO", "Principal", "Teacher", "Teacher", "Parent",
                                   "Student"}));
  QList<int> teacherRows;
  // Row 0 holds the headings. Column 5 is collected for the comparison below, while columns 6 and
  // 7, parent and student, must be crossed out in every row.
  for (int r = 1; r < tab.tableRows(); ++r) {
    if (tab.cellText(r, 5) == "✔") teacherRows << r;
    EXPECT_EQ(tab.cellText(r, 6), "✘");
    EXPECT_EQ(tab.cellText(r, 7), "✘");
  }
  EXPECT_EQ(teacherRows, (QList<int>{4, 5, 7, 8, 9}));
  EXPECT_EQ(tab.cellText(4, 0), "Manage Students");
  const QStringList lines = tab.creationLines();
  ASSERT_EQ(lines.size(), 5);
  // The marks follow the role columns: a principal creates neither of the two roles above, has a
  // dash for their own, and may create the four below.
  EXPECT_EQ(lines[3], "Principal Admin  |  ✘  |  ✘  |  —  |  ✔  |  ✔  |  ✔  |  ✔");
}

TEST_F(HierarchicalAdminPageTest, TheTreeGroupsByTheHierarchyAndShowsOnlyTheSchoolsOwnAudit) {
  signInAdmin(UserRole::principal);
  addPerson("Sita Student", UserRole::student);
  addPerson("Kavya Rao", UserRole::teacher, "suspended");
  addPerson("Tara Admin", UserRole::teacherAdmin);
  addPerson("Sunil Student", UserRole::student, "pending");
  // Public users have no group in the tree. Nor does an empty group get a heading: there is no
  // parent here, so three groups remain.
  addPerson("Pat Public", UserRole::publicUser);
  // Audit records: the principal's school (one without a time yet), another school, and an old one
  // without a school.
  auto addRecord = [this](const QString& action, std::optional<QString> school, cloud::Value createdAt) {
    // An absent school leaves the field out altogether, which is not the same as storing an empty
    // one.
    cloud::Map doc{{"actorName", "Asha"}, {"action", action}, {"createdAt", createdAt}};
    if (school) doc.insert("schoolId", *school);
    await(cloudApp->serverFirestore().collection("audit_logs").add(doc));
  };
  addRecord("own_record", QString("school_001"), cloud::Timestamp::fromMicros(1'741'943'100'000'000LL));
  addRecord("untimed", QString("school_001"), cloud::Value());
  addRecord("other_school", QString("s2"), cloud::Timestamp::fromMicros(1'741'943'200'000'000LL));
  // The newest record of the four, yet it must stay hidden because it names no school.
  addRecord("old_record", std::nullopt, cloud::Timestamp::fromMicros(1'741'943'300'000'000LL));
  AppLocale::setHindi(false);
  HierarchicalAdminPage* page = show();
  HierarchyTreeTab* tree = page->treeTab();
  EXPECT_EQ(tree->youText(), "You: 🎓 Principal Admin (Level 3)");
  ASSERT_TRUE(waitFor([&] { return tree->groupHeadings().size() == 3; }));
  // The groups follow the hierarchy and not the order in which people were added. Suspended and
  // pending people are counted too.
  EXPECT_EQ(tree->groupHeadings(),
            (QStringList{"📋 Teacher Admin (1)", "👩\u200d🏫 Teacher (1)", "📚 Student (2)"}));
  for (int i = 0; i < 3; ++i) {
    // Takes the number out of the heading: "📚 Student (2)" gives "2)" after the bracket and "2"
    // without the last character. It must equal the number of lines in the group.
    EXPECT_EQ(QString::number(tree->groupLines(i).size()),
              tree->groupHeadings()[i].section('(', 1).chopped(1));
  }
  EXPECT_EQ(tree->groupLines(1), QStringList{"• Kavya Rao — Suspended"});
  ASSERT_TRUE(waitFor([&] { return tree->auditLines().size() == 2; }));
  // The expected text is built in the machine's own time zone, so the test does not depend on
  // where it runs. The milliseconds are the record's microseconds divided by 1000.
  const QString when =
      kit::formatDate(*kit::LocalDateTime::fromQDateTime(QDateTime::fromMSecsSinceEpoch(1'741'943'100'000LL)),
                      u"yyyy-MM-dd HH:mm");
  // The record without a time comes last and keeps its line, with nothing after the dot.
  EXPECT_EQ(tree->auditLines(), (QStringList{"own_record\nAsha · " + when, "untimed\nAsha · "}));
}

TEST_F(HierarchicalAdminPageTest, APrincipalHandsOverOnlyTheirOwnRightsWithinTheirSchool) {
  const QString self = signInAdmin(UserRole::principal);
  const QString teacher = addPerson("Kavya Rao", UserRole::teacher);
  const QString colleague = addPerson("Dev Verma", UserRole::teacher);
  await(cloudApp->serverFirestore()
            .doc("schools/school_001")
            .set({{"name", "School One"}, {"principalUid", self}}));
  HierarchicalAdminPage* page = show();
  HierarchyTreeTab* tree = page->treeTab();
  showTab(page, 3);
  ASSERT_TRUE(tree->transferButton());
  // After a successful transfer the signed-in user is a teacher and the page may drop its tabs.
  // The guarded pointer then turns null, and the last check is skipped.
  const QPointer<TextField> from(tree->fromField());
  auto transfer = [&](const QString& from, const QString& to) {
    tree->fromField()->setText(from);
    tree->toField()->setText(to);
    tree->transferButton()->click();
  };
  struct Case {
    QString from, to, refusal;
  };
  // First a teacher's name in place of the principal's own, then a successor who is not in the
  // school. Each row is wrong in one way only, so it meets its own refusal.
  const Case cases[] = {
      {teacher, colleague, "Not authorized for principal transfer"},
      {self, "no-such-user", "The new principal must belong to this school"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.refusal.toStdString());
    transfer(c.from, c.to);
    // Waits for the exact text, since the snack bar of the row before may still be showing.
    ASSERT_TRUE(waitFor([&] { return snack(page) == c.refusal; }));
    EXPECT_EQ(role(self), "principal");
    EXPECT_EQ(role(teacher), "teacher");
    EXPECT_EQ(stored("schools/school_001").value("principalUid").toString(), self);
    // A refused transfer leaves no record either, besides leaving both roles and the school's
    // principal alone.
    EXPECT_EQ(await(cloudApp->serverFirestore().collection("role_transfers").get()).size(), 0);
  }

  transfer(self, teacher);
  ASSERT_TRUE(waitFor([&] { return snack(page) == "Principal rights transferred"; }));
  EXPECT_EQ(AppSnackBar::current(page)->durationMs(), 4000);
  // The transfer is a swap: the old principal becomes a teacher, the teacher becomes principal,
  // and the school document names both.
  EXPECT_EQ(role(self), "teacher");
  EXPECT_EQ(role(teacher), "principal");
  const cloud::Map school = stored("schools/school_001");
  EXPECT_EQ(school.value("principalUid").toString(), teacher);
  EXPECT_EQ(school.value("previousPrincipalUid").toString(), self);
  // The server's claims follow: the old principal holds the role nowhere.
  EXPECT_EQ(cloudApp->identityAdmin()->findByUid(self)->claims.value("role").toString(), "teacher");
  EXPECT_EQ(cloudApp->identityAdmin()->findByUid(teacher)->claims.value("role").toString(), "principal");
  // The fields keep what was typed (while the screen stands: the old principal is a teacher now).
  if (from) EXPECT_EQ(from->text(), self);
}

TEST_F(HierarchicalAdminPageTest, WithoutAChosenSchoolATransferSendsNothingAndTeacherAdministratorsHaveNone) {
  signInAdmin(UserRole::superAdmin);
  AppLocale::setHindi(false);
  HierarchicalAdminPage* page = show();
  ActionButton* button = page->treeTab()->transferButton();
  ASSERT_TRUE(button);
  EXPECT_EQ(page->treeTab()->transferSchool(), std::nullopt);
  EXPECT_EQ(button->label(), "Choose a school first");
  // The button stays visible but has no action, so pressing it sends nothing.
  EXPECT_FALSE(button->hasAction());
  AppLocale::setHindi(true);
  EXPECT_EQ(button->label(), "पहले स्कूल चुनें");

  signInAdmin(UserRole::teacherAdmin, std::nullopt, "ta@school.in");
  // The page is still the super administrator's and is rebuilt for the new user. The tab may be
  // missing meanwhile, so it is tested for null on each try.
  ASSERT_TRUE(
      waitFor([&] { return page->treeTab() && page->treeTab()->youText().contains("Teacher Admin"); }));
  EXPECT_EQ(page->treeTab()->transferButton(), nullptr);
}
