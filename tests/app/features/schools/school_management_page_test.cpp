/*
 * Exercises the school list page: which schools and actions a role gets, how search and pickers
 * narrow the list, and what status changes and deletions leave in the store, the audit trail and
 * the snack bar. A test usually stores schools, signs in a member, opens the page at its route and
 * acts through trigger(), the boxes or the dialogs. Writes finish asynchronously, so tests wait
 * with spinUntil before they read the results. The list filter lives in a provider of the
 * container and not in the page, so it stays when the page is left. Deletion tests put their own
 * handler in place of the server function that deletes a school.
 */
#include "core/admin/services/user_management_service.h"
#include "core/navigation/app_page_scaffold.h"
#include "features/schools/domain/school_list_filter.h"
#include "kit/box_store.h"
#include "shared/widgets/page_message.h"
#include "shared/widgets/select_box.h"
#include "shared/widgets/text_field.h"

#include "cloud/cloud_exception.h"
#include "cloud/functions.h"

#include "schools_fixture.h"

#include <QLineEdit>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace schools_test;
using SchoolAction = SchoolManagementPage::SchoolAction;

namespace {

class SchoolManagementPageTest : public SchoolsFixture {
 protected:
  // Three schools: two of NGOs n1 and n2, one of none.
  void seed() {
    putSchool(sampleSchool("s1", "Alpha School", "n1"));
    putSchool(sampleSchool("s2", "Beta School", "n2"));
    putSchool(sampleSchool("s3", "Gamma School"));
  }
  // The width picks the layout: 900 and more gives the table, less gives cards. Returns null, with
  // a failure recorded, when no list page is visible at the route, so callers assert the result
  // before using it.
  SchoolManagementPage* openList(int width = 1280) {
    openSchoolPages("/schools", width);
    SchoolManagementPage* page = top<SchoolManagementPage>();
    EXPECT_TRUE(page);
    if (page) EXPECT_TRUE(spinUntil([page] { return !page->isLoading(); }));
    drainEvents();
    return page;
  }
  SchoolManagementPage* openAsSuperAdmin(int width = 1280) {
    // "hq" is not one of the stored schools, so what this member sees cannot come from a school of
    // its own.
    signInMember("superAdmin", "hq");
    return openList(width);
  }
  void search(SchoolManagementPage* page, const QString& text) {
    // Goes through the line edit inside the box, so the text takes the page's own way into the
    // filter instead of being put into the provider directly.
    page->searchField()->edit()->setText(text);
    drainEvents();
  }
  // Reads the provider and not the page, so it shows what is really kept and what the next page
  // will start from.
  SchoolListFilter filter() { return read(schoolListFilterProvider).state(); }
  // Counts the calls the server's deletion gets and answers with `answer`, or fails with `failure`.
  void answerDeletion(cloud::Map answer, std::optional<QString> failure = std::nullopt) {
    cloudApp->functions().registerHandler(
        "deleteSchoolCompletely",
        [this, answer, failure](const cloud::CallContext&,
                                const cloud::Value& data) -> QCoro::Task<cloud::Map> {
          // Noted before a possible failure, so `deletions` counts attempts and not successes.
          deletions << data.toMap().value("schoolId").toString();
          if (failure) throw cloud::CloudException("internal", *failure, 500);
          co_return answer;
        });
  }
  QStringList deletions;
};

}  // namespace

TEST_F(SchoolManagementPageTest, EachRoleSeesTheSchoolsWithinItsReach) {
  seed();
  struct Case {
    const char* role;
    QString school;
    std::optional<QString> ngo;
    QStringList shown;
    // Whether the role may change schools: it decides the add button, the row actions and the
    // result of trigger().
    bool manages;
  };
  // An ngoAdmin of n1 gets s1, which is n1's, and s3, which has no NGO, but not s2 of n2; without
  // an NGO id it gets all three. The two ngoAdmin rows need different school ids because
  // signInMember() builds the e-mail address from role and school.
  const Case cases[] = {
      {"superAdmin", "hq", std::nullopt, {"s1", "s2", "s3"}, true},
      {"principal", "s2", std::nullopt, {"s2"}, false},
      {"ngoAdmin", "office", "n1", {"s1", "s3"}, false},
      {"ngoAdmin", "office2", std::nullopt, {"s1", "s2", "s3"}, false},
  };
  for (const Case& c : cases) {
    signInMember(c.role, c.school, c.ngo);
    SchoolManagementPage* page = openList();
    ASSERT_TRUE(page) << c.role;
    EXPECT_EQ(page->shownSchoolIds(), c.shown) << c.role;
    EXPECT_EQ(page->countText(), QString::number(c.shown.size()) + " schools") << c.role;
    EXPECT_EQ(page->addButton() != nullptr, c.manages) << c.role;
    const QStringList expected =
        c.manages ? QStringList{"View", "Edit", "Deactivate", "Delete"} : QStringList{"View"};
    EXPECT_EQ(page->actionsOf(c.shown.first()), expected) << c.role;
    // trigger() reports whether the row offers the action, so it has to agree with actionsOf()
    // above: false for the roles that can only view.
    EXPECT_EQ(page->trigger(c.shown.first(), SchoolAction::edit), c.manages) << c.role;
    // Window first, then router, as in the fixture's TearDown. Both go before the sign-out, so no
    // page or route guard is left to react to the end of the session.
    window.reset();
    router.reset();
    await(read(authSessionProvider).signOut());
  }
}

TEST_F(SchoolManagementPageTest, ATeacherSeesOnlyPermissionDenied) {
  seed();
  signInMember("teacher", "s1");
  // Built directly and not through the router, so the route guard plays no part and the page's own
  // role check is what is tested.
  auto page = std::make_unique<SchoolManagementPage>(*container);
  page->resize(1280, 720);
  page->show();
  drainEvents();
  EXPECT_TRUE(page->accessDenied());
  auto* message = page->findChild<PageMessage*>("permissionDenied");
  ASSERT_TRUE(message);
  EXPECT_EQ(message->text(), "Permission denied");
  // The message already exists when the language changes, so the next check shows that its text
  // follows the switch without a new page.
  AppLocale::setHindi(true);
  EXPECT_EQ(message->text(), "अनुमति नहीं");
  EXPECT_EQ(AppPageScaffold::of(message)->title(), "स्कूल प्रबंधन");
  EXPECT_TRUE(page->shownSchoolIds().isEmpty());
  // The search field is not merely hidden: it is not built at all for a role without access.
  EXPECT_FALSE(page->findChild<TextField*>());
}

TEST_F(SchoolManagementPageTest, SearchAndPickersNarrowTheListAndTheFilterOutlivesThePage) {
  School a = sampleSchool("a", "Govt School Rampur");
  a.schoolCode = "SCH001";
  a.udiseCode = "09120100123";
  School b = sampleSchool("b", "Sunrise Academy");
  b.schoolCode = "SCH002";
  b.udiseCode = "09120100456";
  b.status = SchoolStatus::inactive;
  b.active = false;
  School c = sampleSchool("c", "Lake View");
  c.schoolCode = "LV-9";
  c.udiseCode = "27050200789";
  c.state = "Maharashtra";
  c.district = "Pune";
  for (const School& s : {a, b, c}) putSchool(s);
  SchoolManagementPage* page = openAsSuperAdmin();
  ASSERT_TRUE(page);
  EXPECT_EQ(page->shownSchoolIds(), (QStringList{"a", "c", "b"}));  // by name

  // Matches the codes SCH001 and SCH002 whatever the case of the letters; LV-9 drops out.
  search(page, "sCH00");
  EXPECT_EQ(page->shownSchoolIds(), (QStringList{"a", "b"}));
  EXPECT_EQ(page->countText(), "2 schools");
  // Found in the middle of the UDISE codes 09120100123 and 09120100456, but not in 27050200789, so
  // a match need not be at the start.
  search(page, "20100");
  EXPECT_EQ(page->shownSchoolIds(), (QStringList{"a", "b"}));
  search(page, "zzz");
  EXPECT_EQ(page->countText(), "0 schools");
  EXPECT_EQ(page->messageText(), "No schools found");
  EXPECT_TRUE(page->findChild<QWidget*>("emptyAddSchool"));
  // The query works together with the pickers, so it has to be emptied before the status is tested
  // alone.
  search(page, "");

  // The box's values are the status names, with "*" standing for no restriction, which the filter
  // keeps as nullopt.
  ASSERT_TRUE(page->statusBox()->choose(SchoolStatusX::name(SchoolStatus::inactive)));
  drainEvents();
  EXPECT_EQ(page->shownSchoolIds(), (QStringList{"b"}));
  ASSERT_TRUE(page->statusBox()->choose("*"));
  drainEvents();
  EXPECT_EQ(filter().status, std::nullopt);

  // Districts are offered once a state is chosen; another state clears the district, "All States" both.
  EXPECT_FALSE(page->districtBox()->isEnabled());
  ASSERT_TRUE(page->stateBox()->choose("Uttar Pradesh"));
  drainEvents();
  EXPECT_TRUE(page->districtBox()->isEnabled());
  EXPECT_EQ(page->districtBox()->values().first(), "*");
  ASSERT_TRUE(page->districtBox()->choose("Agra"));
  drainEvents();
  EXPECT_EQ(filter().district, std::optional<QString>("Agra"));
  // Both schools keep the state and district that sampleSchool() gives them; only c was moved to
  // Pune.
  EXPECT_EQ(page->shownSchoolIds(), (QStringList{"a", "b"}));
  ASSERT_TRUE(page->districtBox()->choose("*"));
  drainEvents();
  // Comparing the whole filter shows that clearing the district leaves the state chosen and
  // touches nothing else.
  EXPECT_EQ(filter(), (SchoolListFilter{"", "Uttar Pradesh", std::nullopt, std::nullopt}));
  // The district is set again so that the state change in the next line has something to clear.
  ASSERT_TRUE(page->districtBox()->choose("Agra"));
  ASSERT_TRUE(page->stateBox()->choose("Maharashtra"));
  drainEvents();
  EXPECT_EQ(filter(), (SchoolListFilter{"", "Maharashtra", std::nullopt, std::nullopt}));
  EXPECT_EQ(page->shownSchoolIds(), (QStringList{"c"}));
  // With state and district both set, choosing "*" for the state has to bring back the empty
  // filter.
  ASSERT_TRUE(page->districtBox()->choose("Pune"));
  ASSERT_TRUE(page->stateBox()->choose("*"));
  drainEvents();
  EXPECT_EQ(filter(), SchoolListFilter{});
  EXPECT_FALSE(page->districtBox()->isEnabled());
  EXPECT_EQ(page->shownSchoolIds().size(), 3);

  // Back on the page later, the kept query is in the box and narrows the list as it says.
  search(page, "sunrise");
  router->go("/admin");
  drainEvents();
  router->go("/schools");
  drainEvents();
  // Fetched again because the earlier pointer belongs to the page that was left.
  page = top<SchoolManagementPage>();
  ASSERT_TRUE(page);
  EXPECT_EQ(page->searchField()->text(), "sunrise");
  EXPECT_EQ(page->shownSchoolIds(), (QStringList{"b"}));
  // The box's clear button empties the query.
  auto* clear = page->searchField()->findChild<QToolButton*>("schoolSearchClear");
  ASSERT_TRUE(clear);
  clear->click();
  drainEvents();
  // The provider is checked besides the list: a box that only looked empty would bring the query
  // back on the next visit.
  EXPECT_EQ(filter().query, "");
  EXPECT_EQ(page->shownSchoolIds().size(), 3);
}

TEST_F(SchoolManagementPageTest, NineHundredPixelsShowTheTableNarrowerWindowsCards) {
  seed();
  // One pixel below the limit; together with the 900 further down this pins the exact width at
  // which the layout changes.
  SchoolManagementPage* page = openAsSuperAdmin(899);
  ASSERT_TRUE(page);
  EXPECT_FALSE(page->showsTable());
  EXPECT_TRUE(page->findChild<QWidget*>("schoolCards"));
  // The cards put an icon before each label, while the table's labels are plain words. Checks of
  // actionsOf() therefore depend on the window's width.
  EXPECT_EQ(page->actionsOf("s1"), (QStringList{"👁 View", "✏ Edit", "🔒 Deactivate", "🗑 Delete"}));
  window->resize(900, 900);
  ASSERT_TRUE(spinUntil([page] { return page->showsTable(); }));
  EXPECT_TRUE(page->findChild<QWidget*>("schoolTable"));
  EXPECT_EQ(page->shownSchoolIds(), (QStringList{"s1", "s2", "s3"}));
  // Back again, since the layout has to follow the width in both directions on a page that is
  // already open.
  window->resize(899, 900);
  ASSERT_TRUE(spinUntil([page] { return !page->showsTable(); }));
}

TEST_F(SchoolManagementPageTest, TheToggleSwitchesActiveAndInactiveWithItsAuditAndMessage) {
  seed();
  // 800 is below 900, so this part runs on the cards and expects labels with icons.
  SchoolManagementPage* page = openAsSuperAdmin(800);
  ASSERT_TRUE(page);
  ASSERT_TRUE(page->trigger("s1", SchoolAction::toggleStatus));
  ASSERT_TRUE(spinUntil([&] { return storedSchool("s1").status == SchoolStatus::inactive; }));
  // The status and the `active` flag are stored separately and have to change together.
  EXPECT_FALSE(storedSchool("s1").active);
  ASSERT_TRUE(spinUntil([&] { return page->actionsOf("s1").contains("✅ Activate"); }));
  EXPECT_EQ(snack(page), "School deactivated");
  ASSERT_TRUE(spinUntil([&] { return auditTrail().size() == 1; }));
  EXPECT_EQ(auditTrail().last().first, "deactivate_school");
  // A toggle from the row carries no metadata; the one from the delete dialog adds "via", which is
  // how the audit tells them apart.
  EXPECT_TRUE(auditTrail().last().second.isEmpty());

  // The table shows the open lock for the inactive school.
  window->resize(1280, 900);
  ASSERT_TRUE(spinUntil([page] { return page->showsTable(); }));
  EXPECT_EQ(page->actionsOf("s1"), (QStringList{"View", "Edit", "Activate", "Delete"}));
  ASSERT_TRUE(page->trigger("s1", SchoolAction::toggleStatus));
  ASSERT_TRUE(spinUntil([&] { return storedSchool("s1").status == SchoolStatus::active; }));
  ASSERT_TRUE(spinUntil([&] { return auditTrail().size() == 2; }));
  EXPECT_EQ(auditTrail().last().first, "activate_school");
  // Waited for, because the message of the first toggle may still be showing.
  EXPECT_TRUE(spinUntil([&] { return snack(page) == "School activated"; }));
  EXPECT_TRUE(spinUntil([&] { return page->actionsOf("s1").contains("Deactivate"); }));
}

TEST_F(SchoolManagementPageTest, AFailedStatusWriteShowsItsFailureInRed) {
  seed();
  SchoolManagementPage* page = openAsSuperAdmin();
  ASSERT_TRUE(page);
  // Armed only after the page has loaded, so the single failure meets the status write and not a
  // read of the list.
  cloudApp->faults().failNext("permission-denied", 1, "Missing or insufficient permissions");
  ASSERT_TRUE(page->trigger("s2", SchoolAction::toggleStatus));
  ASSERT_TRUE(spinUntil([&] { return snack(page).contains("insufficient permissions"); }));
  EXPECT_EQ(AppSnackBar::current(page)->background(), AppColors::color(AppColors::danger));
  EXPECT_EQ(storedSchool("s2").status, SchoolStatus::active);
  // A change that did not happen must not leave an audit record.
  EXPECT_TRUE(auditTrail().isEmpty());
}

TEST_F(SchoolManagementPageTest, CancellingOrDismissingEitherDeleteDialogChangesNothing) {
  seed();
  // The handler would answer normally, so a deletion started by mistake would show up in
  // `deletions`.
  answerDeletion({{"docsDeleted", 1}, {"usersDeleted", 0}});
  SchoolManagementPage* page = openAsSuperAdmin();
  ASSERT_TRUE(page);
  struct Step {
    const char* what;
    std::function<void(AppDialog*)> first;
    // Left empty when the first dialog already ends the matter; the loop then expects no second
    // dialog.
    std::function<void(AppDialog*)> second;
  };
  // The first dialog has cancel at 0, "Deactivate Instead" at 1 and the permanent deletion at 2;
  // the second has cancel at 0 and the confirmation at 1.
  const auto cancel = [](AppDialog* d) { d->button(0)->click(); };
  // reject() is also what Qt calls when Escape is pressed in a dialog.
  const auto dismiss = [](AppDialog* d) { d->reject(); };
  const auto permanently = [](AppDialog* d) { d->button(2)->click(); };
  const Step steps[] = {
      {"cancel the first", cancel, {}},
      {"dismiss the first", dismiss, {}},
      {"cancel the second", permanently, cancel},
      {"dismiss the second", permanently, dismiss},
  };
  for (const Step& step : steps) {
    ASSERT_TRUE(page->trigger("s1", SchoolAction::remove)) << step.what;
    drainEvents();
    AppDialog* first = dialog("deleteSchool");
    ASSERT_TRUE(first) << step.what;
    EXPECT_EQ(
        dialogText(first, "deleteSchoolText"),
        "Deleting a school may affect linked users.\n\nPreferred: Deactivate instead of permanent delete.");
    step.first(first);
    drainEvents();
    if (step.second) {
      AppDialog* second = dialog("deleteForever");
      ASSERT_TRUE(second) << step.what;
      EXPECT_TRUE(dialogText(second, "deleteForeverText").startsWith("\"Alpha School\" and all its data"));
      step.second(second);
      drainEvents();
    }
    // Checked after each step, because a dialog left open would be found by the next step in place
    // of its own.
    EXPECT_FALSE(dialog("deleteSchool") || dialog("deleteForever") || dialog("deleteProgress")) << step.what;
  }
  EXPECT_TRUE(deletions.isEmpty());
  EXPECT_EQ(storedSchool("s1").status, SchoolStatus::active);
  EXPECT_TRUE(auditTrail().isEmpty());

  // "Deactivate Instead" deactivates, audited as coming from the dialog.
  ASSERT_TRUE(page->trigger("s1", SchoolAction::remove));
  drainEvents();
  dialog("deleteSchool")->button(1)->click();
  ASSERT_TRUE(spinUntil([&] { return auditTrail().size() == 1; }));
  EXPECT_EQ(storedSchool("s1").status, SchoolStatus::inactive);
  EXPECT_EQ(auditTrail().last().first, "deactivate_school");
  EXPECT_EQ(auditTrail().last().second.value("via").toString(), "delete_dialog");
  EXPECT_TRUE(spinUntil([&] { return snack(page) == "School deactivated"; }));
  EXPECT_TRUE(deletions.isEmpty());
}

TEST_F(SchoolManagementPageTest, AServerDeletionReportsItsCountsAndForgetsTheConsoleCounts) {
  seed();
  answerDeletion({{"docsDeleted", 5}, {"usersDeleted", 2}});
  // A cached total of 3 schools is out of date after a deletion, so the entry has to be gone
  // afterwards.
  settings().put(UserManagementService::kAnalyticsKey, R"({"totalSchools":3})");
  SchoolManagementPage* page = openAsSuperAdmin();
  ASSERT_TRUE(page);
  ASSERT_TRUE(page->trigger("s2", SchoolAction::remove));
  drainEvents();
  dialog("deleteSchool")->button(2)->click();
  drainEvents();
  dialog("deleteForever")->button(1)->click();
  ASSERT_TRUE(spinUntil([&] { return snack(page).startsWith("School deleted"); }));
  // Both numbers come from the server's answer above: docsDeleted 5 and usersDeleted 2.
  EXPECT_EQ(snack(page), "School deleted (5 records, 2 accounts)");
  EXPECT_EQ(AppSnackBar::current(page)->background(), AppColors::color(AppColors::success));
  EXPECT_FALSE(dialog("deleteProgress"));
  EXPECT_EQ(deletions, QStringList{"s2"});
  EXPECT_FALSE(settings().contains(UserManagementService::kAnalyticsKey));
  ASSERT_TRUE(spinUntil([&] { return auditTrail().size() == 1; }));
  EXPECT_EQ(auditTrail().last().first, "delete_school_completely");
  EXPECT_EQ(auditTrail().last().second.value("docsDeleted").toInt(), 5);
  EXPECT_EQ(auditTrail().last().second.value("usersDeleted").toInt(), 2);

  // An answer without counts shows them as 0; the embedded server's real deletion empties the row.
  answerDeletion({});
  ASSERT_TRUE(page->trigger("s3", SchoolAction::remove));
  drainEvents();
  dialog("deleteSchool")->button(2)->click();
  drainEvents();
  // Switched while the second dialog is open, so the final message must take its language when it
  // is shown and not when the deletion was started.
  AppLocale::setHindi(true);
  dialog("deleteForever")->button(1)->click();
  ASSERT_TRUE(spinUntil([&] { return snack(page).startsWith("स्कूल हटाया गया"); }));
  EXPECT_EQ(snack(page), "स्कूल हटाया गया (0 records, 0 accounts)");
}

TEST_F(SchoolManagementPageTest, AFailedServerDeletionHidesTheSchoolBySoftDeletion) {
  seed();
  answerDeletion({}, QStringLiteral("boom"));
  settings().put(UserManagementService::kAnalyticsKey, R"({"totalSchools":3})");
  SchoolManagementPage* page = openAsSuperAdmin();
  ASSERT_TRUE(page);
  ASSERT_TRUE(page->trigger("s1", SchoolAction::remove));
  drainEvents();
  dialog("deleteSchool")->button(2)->click();
  drainEvents();
  dialog("deleteForever")->button(1)->click();
  // The row goes away although the document stays: the stored status becomes deleted, and the list
  // leaves such schools out.
  ASSERT_TRUE(spinUntil([&] { return !page->shownSchoolIds().contains("s1"); }));
  EXPECT_EQ(storedSchool("s1").status, SchoolStatus::deleted);
  EXPECT_TRUE(spinUntil([&] { return snack(page).startsWith("Could not reach"); }));
  // The notice ends with the server's own failure, so the user sees the reason as well as the
  // result.
  EXPECT_EQ(snack(page),
            "Could not reach the server — school hidden (soft delete). Delete again when internet is back. "
            "(deleteSchoolCompletely failed: boom)");
  EXPECT_EQ(AppSnackBar::current(page)->durationMs(), SchoolManagementPage::kSoftDeleteNoticeMs);
  EXPECT_EQ(AppSnackBar::current(page)->background(), AppColors::color(AppColors::warning));
  EXPECT_FALSE(dialog("deleteProgress"));
  // Hiding a school makes the cached totals as stale as a real deletion does, so they are dropped
  // here too.
  EXPECT_FALSE(settings().contains(UserManagementService::kAnalyticsKey));
  EXPECT_EQ(page->shownSchoolIds(), (QStringList{"s2", "s3"}));
}

TEST_F(SchoolManagementPageTest, WhenTheSoftDeletionFailsTooTheProgressClosesAndTheFailureShows) {
  seed();
  cloudApp->functions().registerHandler(
      "deleteSchoolCompletely",
      [this](const cloud::CallContext&, const cloud::Value&) -> QCoro::Task<cloud::Map> {
        // The write that follows fails as well.
        cloudApp->faults().failNext("unavailable", 1, "The service is unreachable");
        // The fault is armed inside the handler, after the call has arrived, so it is kept for the
        // soft deletion that follows. Armed before the trigger, it could be used up by an earlier
        // request.
        throw cloud::CloudException("internal", "boom", 500);
        // Not reached; it is there to make the lambda a coroutine, as its return type requires.
        co_return cloud::Map{};
      });
  SchoolManagementPage* page = openAsSuperAdmin();
  ASSERT_TRUE(page);
  ASSERT_TRUE(page->trigger("s1", SchoolAction::remove));
  drainEvents();
  dialog("deleteSchool")->button(2)->click();
  drainEvents();
  dialog("deleteForever")->button(1)->click();
  ASSERT_TRUE(spinUntil([&] { return snack(page).contains("unreachable"); }));
  EXPECT_EQ(AppSnackBar::current(page)->background(), AppColors::color(AppColors::danger));
  EXPECT_FALSE(dialog("deleteProgress"));
  // With both ways failed, the school has to be as it was, in the store and in the list.
  EXPECT_EQ(storedSchool("s1").status, SchoolStatus::active);
  EXPECT_TRUE(page->shownSchoolIds().contains("s1"));
}
