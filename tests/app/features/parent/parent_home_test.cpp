// The parent's home: what ParentDataService reads of the linked child on this device, the fees read
// under the rules as a parent, and the page's tabs, buttons and pictures.
#include "core/attendance/attendance_keys.h"
#include "core/attendance/student.h"
#include "core/auth/session/auth_session_notifier.h"
#include "core/cloud/document_reader.h"
#include "core/platform/app_plugins.h"
#include "core/routing/presentation/app_screens.h"
#include "core/theme/app_fonts.h"
#include "features/homework/domain/homework_item.h"
#include "features/learning/domain/quiz_result.h"
#include "features/parent/data/parent_data_service.h"
#include "features/parent/data/parent_fees_service.h"
#include "features/parent/presentation/parent_home_page.h"
#include "engine/plugin_registry.h"
#include "kit/box_store.h"
#include "kit/clock.h"
#include "kit/json.h"
#include "shared/widgets/app_text.h"
#include "shared/widgets/brand_hero.h"
#include "shared/widgets/brand_text.h"

#include "cloud/cloud_app.h"
#include "cloud/embedded/embedded_identity.h"

#include "support/app_test_device.h"
#include "support/open_dialogs.h"
#include "support/routed_window.h"
#include "support/screen_shots.h"
#include "support/url_launch_recorder.h"
#include "support/window_util.h"

#include <QStackedWidget>
#include <QTabBar>

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace lumora::test;

// The tests put a child's rosters, attendance, quizzes and homework into the device's boxes and
// fees into the embedded cloud, then check what the parent's side makes of them. Some call
// `ParentDataService::load` or the fees service directly; the others sign a parent in and read the
// labels of the page. The order counts: `useFees` replaces the container, so it comes first, then
// the data and the sign-in, and `showHome` last, since the page keeps to the container it is
// given. Boxes and screen checks are shared by the process, while the window and the fake fees
// belong to the fixture.
QVariantMap parentRosterEntry(const QString& id, const QString& name, const QString& hindi,
                              const QString& klass) {
  return QVariantMap{
      {"id", id}, {"name", name}, {"nameHindi", hindi}, {"className", klass}, {"rollNumber", "01"}};
}

// Status 0 counts as present, 1 as absent and 2 as late. Status 3 adds to the total alone, as the
// first test shows.
QVariantMap parentRecord(const QString& student, int status) {
  return QVariantMap{{"studentId", student}, {"status", status}};
}

// The minute sets both the chapter name and the completion time, so a higher number is a newer
// quiz. Minute 12 lies 720,000,000 microseconds after the base time.
QuizResult parentQuiz(int minute) {
  return QuizResult{.className = "Class 5",
                    .subject = "Maths",
                    .chapterName = "Chapter " + QString::number(minute),
                    .score = 7,
                    .total = 10,
                    .completedAt = kit::LocalDateTime::fromMicrosSinceEpoch(1'767'000'000'000'000LL +
                                                                            minute * 60'000'000LL)};
}

// The assigned date is fixed, so a list that went through the store can be compared whole with the
// one that was put in.
HomeworkItem parentHomework(const QString& question, HomeworkLevel level, bool done) {
  return HomeworkItem{.question = question,
                      .level = level,
                      .subject = "Science",
                      .chapterName = "Plants",
                      .assignedDate = kit::LocalDateTime::fromMicrosSinceEpoch(1'767'000'000'000'000LL),
                      .isDone = done};
}

// Paid and pending as a test names them, without the cloud.
class FixedParentFees : public ParentFeesService {
 public:
  // The base class needs a database to be constructed, but the `load` below does not touch it.
  FixedParentFees(cloud::Firestore& db, std::optional<ParentFeeStatus> status)
      : ParentFeesService(db), m_status(std::move(status)) {}
  // The requested child is noted before the answer is given. An empty status stands for a fees
  // read that failed.
  QCoro::Task<std::optional<ParentFeeStatus>> load(QString, QString childId, QString) override {
    children << childId;
    co_return m_status;
  }
  // The child ids in the order they were asked for. Tests read it to see that the page asked once,
  // or not at all.
  QStringList children;

 private:
  std::optional<ParentFeeStatus> m_status;
};

class ParentHomeTest : public AppTestDevice {
 protected:
  void SetUp() override {
    auto launcher = std::make_unique<UrlLaunchRecorder>();
    // The registry takes over the launcher here, before the base set-up runs, so whatever looks
    // for the plugin during that set-up finds it.
    registry.registrarForPlugin("url_launcher").addPlugin(std::move(launcher));
    AppTestDevice::SetUp();
    AppFonts::ensureLoaded();
    await(cloudApp->serverFirestore().doc("schools/s1").set({{"name", "Govt Inter College Rampur"}}));
  }
  void TearDown() override {
    // Dialogs and window go before the base tears down, because the page still refers to the
    // container. Running the events afterwards lets pending deletions finish.
    deleteOpenDialogs();
    window.reset();
    drainEvents();
    // The check is static and would otherwise last into the next test. An empty function takes it
    // away.
    ScreenEntries::setCheck({});
    AppTestDevice::TearDown();
  }
  std::vector<kit::Override> extraOverrides() override {
    std::vector<kit::Override> overrides{
        appPluginsProvider.overrideWithValue(std::make_shared<AppPlugins>(&registry))};
    // Without a call to `useFees` the pointer is null and the real fees service stays in place.
    if (fees) overrides.push_back(parentFeesServiceProvider.overrideWithValue(fees));
    return overrides;
  }
  void useFees(std::optional<ParentFeeStatus> status) {
    // The container made during set-up was built while `fees` was still null, so a new one has to
    // be started for the fake to take effect. Call this before `showHome`, as an open page would
    // be left with a reference to the old container.
    fees = std::make_shared<FixedParentFees>(cloudApp->firestore(), std::move(status));
    container = start(extraOverrides());
    kit::ProviderContainer::setCurrent(container.get());
  }

  // A parent of `school` whose account is linked to `children`, signed in through the session.
  void signInParent(const QStringList& children, const QString& school = "s1",
                    const QString& email = "parent@school.in") {
    // The account comes first because its uid names the profile document. The claims are derived
    // from that same document and set before signing in, so the session starts with them.
    const QString uid = await(cloudApp->identityAdmin()->createAccount(email, "secret1"));
    cloud::Map doc{{"name", "Sunita Devi"},
                   {"email", email},
                   {"role", "parent"},
                   {"status", "approved"},
                   {"schoolId", school}};
    // A parent without children gets no such field at all, rather than an empty list.
    if (!children.isEmpty()) doc.insert("linkedStudentIds", textArray(children));
    await(cloudApp->serverFirestore().doc("users/" + uid).set(doc));
    cloudApp->identityAdmin()->setCustomClaims(uid, claimsForProfile(doc));
    // A failed assertion here leaves this helper but not the test that called it, so later
    // failures in that test may stem from a sign-in that did not work.
    ASSERT_EQ(await(container->read(authSessionProvider).signIn(email, "secret1")), std::nullopt);
  }

  void putRoster(const QString& school, const QString& klass, const QVariantList& entries) {
    // One text per school and class. Storing again replaces the whole roster.
    settings().put(AttendanceKeys::rosterKey(school, klass), kit::encodeJson(entries));
  }
  void putRecords(const QString& school, const QString& day, const QVariantList& records) {
    // One text per school and day, also replaced as a whole, so a day's students have to be passed
    // together.
    settings().put(AttendanceKeys::recordsKey(school, day), kit::encodeJson(records));
  }
  // 18 present, 1 absent and 1 late of the child "c1" over twenty days of school "s1".
  void putTwentyDays() {
    for (int day = 1; day <= 20; ++day) {
      // Day 19 is the absence, day 20 the late arrival and days 1 to 18 are present.
      const int status = day == 19 ? 1 : day == 20 ? 2 : 0;
      // c2 is absent on each of these days. If other students were counted in, the total would be
      // 40 instead of 20.
      putRecords("s1", AttendanceKeys::dayTextOf(2026, 1, day),
                 {parentRecord("c1", status), parentRecord("c2", 1)});
    }
  }
  ParentHomePage* showHome(QSize size = {1280, 720}) {
    auto* page = new ParentHomePage(*container);
    window = showInWindow(page, size.width(), size.height());
    // Lets the loads queued by the new page run, so that tests can read its labels at once. Work
    // that takes longer, such as the group link, needs `spinUntil`.
    drainEvents();
    return page;
  }
  // The text shown under `name` (rows drawn again leave their hidden predecessors until the loop runs).
  static QString textOf(QWidget* page, const char* name) {
    for (AppText* text : page->findChildren<AppText*>(QString::fromLatin1(name))) {
      // `isHidden` tells whether a widget was hidden itself, unlike `isVisible`, which is also
      // false for everything on a tab that is not selected. Tests can therefore read the fees or
      // progress labels without switching tabs. Only the direct parent is checked as well, which
      // is enough for a replaced row that was hidden as a whole.
      if (!text->isHidden() && !(text->parentWidget() && text->parentWidget()->isHidden()))
        return text->text();
    }
    // Names the missing label, so a failed comparison says which one was not found.
    return QString("<none: %1>").arg(name);
  }
  static kit::Box& quizBox() { return kit::BoxStore::instance().box("quiz_results"); }

  engine::PluginRegistry registry;
  // Shared with the container's override, so the test sees the requests that the page makes
  // through the provider.
  std::shared_ptr<FixedParentFees> fees;
  // Owns the window around the page and is reset in `TearDown` while the container still exists.
  std::unique_ptr<QWidget> window;
};

TEST_F(ParentHomeTest, LoadReadsTheLinkedChildOfItsOwnSchoolOnly) {
  // The same id in another school's roster, and a roster of a school whose id begins like this one's.
  putRoster("s2", "Class_5", {parentRosterEntry("c1", "Wrong Child", "गलत", "Class_5")});
  // A search for keys that merely begin with the school id would take this roster for one of
  // school s1.
  putRoster("s1_b", "Class_5", {parentRosterEntry("c1", "Other Wrong", "गलत", "Class_5")});
  // The linked child stands second, so taking the first entry instead of matching the id would
  // give the wrong name.
  putRoster("s1", "Class_5",
            {parentRosterEntry("c9", "Someone Else", "कोई और", "Class_5"),
             parentRosterEntry("c1", "Aarav Sharma", "आरव शर्मा", "Class_5")});
  putRecords("s1", "2026-01-05", {parentRecord("c1", 0), parentRecord("c9", 1)});
  putRecords("s1", "2026-01-06", {parentRecord("c1", 2)});
  putRecords("s1", "2026-01-07", {parentRecord("c1", 3)});
  // Records of other schools never count.
  putRecords("s2", "2026-01-05", {parentRecord("c1", 1)});
  // A match on the beginning of the key would count this absence too and raise the total from 3 to
  // 4.
  putRecords("s1_b", "2026-01-05", {parentRecord("c1", 1)});

  const ParentDashboardData data = ParentDataService::load("c1", QString("s1"));
  EXPECT_TRUE(data.hasChild);
  EXPECT_EQ(data.childName, "Aarav Sharma");
  EXPECT_EQ(data.childNameHindi, "आरव शर्मा");
  EXPECT_EQ(data.className, "Class_5");
  // Three days with the statuses 0, 2 and 3: one present, one late, and the third adds to the
  // total alone. The absence of c9 on the first day is left out.
  EXPECT_EQ(data.attendance, (AttendanceSummary{.present = 1, .absent = 0, .late = 1, .total = 3}));
  // No notice was stored by this test, so these two come with the service itself.
  ASSERT_EQ(data.notices.size(), 2);
  EXPECT_EQ(data.notices[0].title, "Annual Day Celebration");
  EXPECT_EQ(data.notices[1].titleHindi, "अभिभावक-शिक्षक बैठक");

  // A child without records has no figures of its own, and a parent without a child gets none at all.
  EXPECT_EQ(ParentDataService::load("c5", QString("s1")).attendance, AttendanceSummary{});
  const ParentDashboardData none = ParentDataService::load("", QString("s1"));
  EXPECT_FALSE(none.hasChild);
  EXPECT_TRUE(none.childName.isEmpty());
  // An id is not enough: without a school there is no roster to look in, and the result has no
  // child.
  EXPECT_FALSE(ParentDataService::load("c1", std::nullopt).hasChild);
}

TEST_F(ParentHomeTest, AnUnreadableRecordListEndsTheCountWhereItStands) {
  putRecords("s1", "2026-01-05", {parentRecord("c1", 0)});
  // The broken day stands between two good ones, so the result tells stopping apart from skipping.
  settings().put(AttendanceKeys::recordsKey("s1", "2026-01-06"), "not json");
  putRecords("s1", "2026-01-07", {parentRecord("c1", 0)});
  // January 5 is counted, the reading stops at January 6, and January 7 is not reached. Skipping
  // the broken day would give 2, and dropping everything would give 0.
  EXPECT_EQ(ParentDataService::load("c1", QString("s1")).attendance,
            (AttendanceSummary{.present = 1, .absent = 0, .late = 0, .total = 1}));
}

TEST_F(ParentHomeTest, LoadGivesTheTenNewestQuizzesAndTheHomeworkTextInOrder) {
  for (int minute = 1; minute <= 12; ++minute)
    quizBox().put("quiz_" + QString::number(minute), parentQuiz(minute).toStoredText());
  // The teaching counters of the same box are no quizzes.
  quizBox().put("ai_teaching_seconds_2026-03-05", 340);
  // A number and a list, where a quiz is stored as text. Neither may turn up among the results or
  // stop the reading.
  quizBox().put("ai_teaching_lessons_2026-03-05", QVariantList{"ch1", "ch2"});
  const QList<HomeworkItem> homework{parentHomework("Name three roots", HomeworkLevel::easy, false),
                                     parentHomework("Why do leaves fall?", HomeworkLevel::advanced, true)};
  settings().put(Homework::kStoreKey, Homework::encode(homework));

  const ParentDashboardData data = ParentDataService::load("c1", QString("s1"));
  // Twelve are stored and ten returned, newest first: chapters 12 down to 3, with 1 and 2 dropped.
  // Sorting by key would go wrong here, because as text "quiz_9" comes after "quiz_12".
  ASSERT_EQ(data.quizResults.size(), 10);
  EXPECT_EQ(data.quizResults.first().chapterName, "Chapter 12");
  EXPECT_EQ(data.quizResults.last().chapterName, "Chapter 3");
  EXPECT_EQ(data.homework, homework);
}

TEST_F(ParentHomeTest, TheLinkedChildIsTheParentsFirstAndTheDashboardIsItsRecord) {
  // The roster lists c2 first while the account is linked to c1 first, so the result shows that
  // the order of the links decides.
  putRoster("s1", "Class_5",
            {parentRosterEntry("c2", "Second", "दूसरा", "Class_5"),
             parentRosterEntry("c1", "Aarav Sharma", "आरव शर्मा", "Class_5")});
  signInParent({"c1", "c2"});
  EXPECT_EQ(container->read(linkedChildIdProvider).state(), "c1");
  EXPECT_EQ(container->read(parentDashboardProvider).childName, "Aarav Sharma");
}

TEST_F(ParentHomeTest, TheHomeShowsTheChildsShareHomeworkAndFeesAndOnlyTheGalleryButtonWithoutAGroup) {
  ParentFeeStatus status{.paid = 4500,
                         .pending = 1500,
                         .nextDue = kit::LocalDateTime::fromMicrosSinceEpoch(1'800'000'000'000'000LL),
                         .receipts = {{"RCP-12 · 5/1/2026", 2500}, {"RCP-7 · 5/12/2025", 2000}}};
  // Done before signing in and before the page opens, because it replaces the container that both
  // use.
  useFees(status);
  putRoster("s1", "Class_5", {parentRosterEntry("c1", "Aarav Sharma", "आरव शर्मा", "Class_5")});
  putTwentyDays();
  settings().put(Homework::kStoreKey,
                 Homework::encode({parentHomework("One", HomeworkLevel::easy, true),
                                   parentHomework("Two", HomeworkLevel::medium, false),
                                   parentHomework("Three", HomeworkLevel::advanced, true),
                                   parentHomework("Four", HomeworkLevel::easy, false),
                                   parentHomework("Five", HomeworkLevel::medium, false)}));
  signInParent({"c1"});
  AppLocale::setHindi(false);
  ParentHomePage* page = showHome();

  auto* banner = page->findChild<BrandHero*>("parentBanner");
  ASSERT_TRUE(banner);
  // The title carries both names whichever language is set.
  EXPECT_EQ(banner->titleText()->text(), "आरव शर्मा / Aarav Sharma");
  // The stored "Class_5" is shown with a space. The share is 18 of 20, so a late day adds to the
  // total but not to the days present.
  EXPECT_EQ(banner->subtitleText()->text(), "Class 5 · Attendance 90%");
  EXPECT_EQ(textOf(page, "parentPresent"), "18");
  EXPECT_EQ(textOf(page, "parentTotal"), "20");
  EXPECT_EQ(textOf(page, "parentOverall"), "Overall: 90.0%");
  // Homework "One" and "Three" are done, out of five.
  EXPECT_EQ(textOf(page, "parentProgressHomework"), "2/5");
  EXPECT_EQ(textOf(page, "parentProgressAttendance"), "90%");
  EXPECT_EQ(page->findChildren<AppText*>("parentHomeworkBadge").size(), 5);

  ASSERT_TRUE(page->tabs());
  EXPECT_EQ(page->tabs()->count(), 6);
  EXPECT_EQ(page->tabs()->tabText(ParentHomePage::feesTab), "Fees");
  // Comparing the whole list also shows that the page loaded the fees once, not again for the
  // progress tab.
  EXPECT_EQ(fees->children, QStringList{"c1"});
  EXPECT_EQ(textOf(page, "parentPaid"), "Paid: ₹4500");
  EXPECT_EQ(textOf(page, "parentPending"), "Pending: ₹1500");
  EXPECT_EQ(textOf(page, "parentProgressFees"), "₹1500");
  EXPECT_EQ(page->findChildren<QWidget*>("parentReceipt").size(), 2);
  // The payments page is declared, so its button shows.
  EXPECT_NE(page->findChild<QWidget*>("parentPayFees"), nullptr);

  // No group link: the gallery button alone.
  EXPECT_EQ(page->findChild<QWidget*>("parentWhatsappGroup"), nullptr);
  // The holder exists but is hidden, while the group button inside it has not been made at all.
  EXPECT_TRUE(page->findChild<QWidget*>("parentGroupHolder")->isHidden());
  EXPECT_FALSE(page->findChild<QWidget*>("parentGallery")->isHidden());
  // The language changes while the page is open, and the tabs and labels have to follow without
  // the page being built again.
  AppLocale::setHindi(true);
  EXPECT_EQ(page->tabs()->tabText(ParentHomePage::attendanceTab), "उपस्थिति");
  EXPECT_EQ(textOf(page, "parentOverall"), "कुल: 90.0%");
}

TEST_F(ParentHomeTest, AFailedFeesReadShowsNoFiguresAndTheGroupLinkAddsItsButton) {
  // An empty status is how the service reports a failed read. It differs from a status whose sums
  // are zero.
  useFees(std::nullopt);
  await(cloudApp->serverFirestore()
            .doc("schools/s1/school_config/contact")
            .set({{"whatsappGroupLink", "https://chat.whatsapp.com/abc"}}));
  putRoster("s1", "Class_5", {parentRosterEntry("c1", "Aarav Sharma", "आरव शर्मा", "Class_5")});
  signInParent({"c1"});
  // Answers yes for any screen name. `TearDown` takes it away again.
  ScreenEntries::setCheck([](const QString&) { return true; });
  ParentHomePage* page = showHome();
  EXPECT_EQ(page->findChild<AppText*>("parentPaid"), nullptr);
  EXPECT_NE(page->findChild<AppText*>("parentFeesFailed"), nullptr);
  // A dash, because "₹0" would tell the parent that nothing is owed.
  EXPECT_EQ(textOf(page, "parentProgressFees"), "—");
  // The link is read from the cloud after the page is shown, so the button appears later and is
  // waited for, at most three seconds.
  ASSERT_TRUE(
      spinUntil([page] { return page->findChild<QWidget*>("parentWhatsappGroup") != nullptr; }, 3000));
  EXPECT_EQ(page->groupLink(), QString("https://chat.whatsapp.com/abc"));
  // A child without records shows zeros, never made-up figures.
  EXPECT_EQ(textOf(page, "parentTotal"), "0");
  // A total of zero days has to give 0.0%, although a share of nothing has no value. The label is
  // Hindi because this test leaves the language alone.
  EXPECT_EQ(textOf(page, "parentOverall"), "कुल: 0.0%");
}

TEST_F(ParentHomeTest, AParentWithoutALinkedChildSeesTheEmptyStateAndNoFigures) {
  useFees(ParentFeeStatus{.paid = 1});
  // Fees and attendance both exist here, so figures would turn up if the page showed them without
  // a linked child.
  putTwentyDays();
  signInParent({});
  ParentHomePage* page = showHome();
  EXPECT_EQ(page->tabs(), nullptr);
  EXPECT_EQ(page->findChild<QTabBar*>(), nullptr);
  auto* message = page->findChild<QWidget*>("parentNoChild");
  ASSERT_TRUE(message);
  EXPECT_EQ(static_cast<BrandText*>(message)->text(), "इस खाते से कोई बच्चा नहीं जुड़ा");
  EXPECT_EQ(page->findChild<AppText*>("parentPresent"), nullptr);
  // Without a child the page does not even ask for fees.
  EXPECT_TRUE(fees->children.isEmpty());
}

TEST_F(ParentHomeTest, TheFeesServiceReadsOnlyTheChildsPaymentsAndStructuresAsItsParent) {
  cloud::Firestore& server = cloudApp->serverFirestore();
  // Due dates are counted from now, so both stay in the future whenever the test runs: `soon` is
  // 10 days away and `later` 40.
  const cloud::Timestamp soon =
      cloud::Timestamp::fromMicros(kit::Clock::instance().nowMicros() + 10LL * 86'400'000'000LL);
  const cloud::Timestamp later = cloud::Timestamp::fromMicros(soon.micros + 30LL * 86'400'000'000LL);
  // An empty `studentId` makes this a fee of the whole class, which c1 owes too.
  await(server.doc("schools/s1/fee_structures/f1")
            .set({{"title", "Term fee"},
                  {"className", "Class_5"},
                  {"studentId", nullptr},
                  {"totalAmount", 5000},
                  {"dueDate", later}}));
  await(server.doc("schools/s1/fee_structures/f2")
            .set({{"title", "Bus"},
                  {"className", "Class_5"},
                  {"studentId", "c1"},
                  {"totalAmount", 1200.5},
                  {"dueDate", soon}}));
  // Same class and same due date as the bus fee, but for c9. Counting it would raise the pending
  // sum by 999.
  await(server.doc("schools/s1/fee_structures/f3")
            .set({{"title", "Other's fee"},
                  {"className", "Class_5"},
                  {"studentId", "c9"},
                  {"totalAmount", 999},
                  {"dueDate", soon}}));
  await(server.doc("schools/s1/fee_payments/p1")
            .set({{"studentId", "c1"},
                  {"amount", 2000},
                  {"lateFee", 10.25},
                  {"discount", 0.1},
                  {"receiptNo", "RCP-1"},
                  {"paidAt", cloud::Timestamp::fromMicros(1'767'225'600'000'000LL)}}));
  // A payment of the same school for another child. It must not add 700 to the paid sum.
  await(server.doc("schools/s1/fee_payments/p2").set({{"studentId", "c9"}, {"amount", 700}}));
  signInParent({"c1"});

  // The data was written through the server's access. The service gets the client's, so its reads
  // are held to the rules for the signed-in parent.
  ParentFeesService service(cloudApp->firestore());
  const std::optional<ParentFeeStatus> status = await(service.load("s1", "c1", "Class_5"));
  ASSERT_TRUE(status);
  // The late fee is added and the discount taken off: 2000 + 10.25 - 0.1 = 2010.15.
  EXPECT_DOUBLE_EQ(status->paid, 2010.15);
  // The class fee and the child's own fee make 5000 + 1200.5 = 6200.5, and less the 2010.15 paid
  // that leaves 4190.35.
  EXPECT_DOUBLE_EQ(status->pending, 4190.35);
  ASSERT_TRUE(status->nextDue);
  // The nearer of the two due dates wins. Calendar days are compared, not the time of day.
  EXPECT_EQ(status->nextDue->toQDate(), kit::LocalDateTime::fromMicrosSinceEpoch(soon.micros).toQDate());
  ASSERT_EQ(status->receipts.size(), 1);
  // The payment time is midnight UTC at the start of 1 January 2026. Day and month are written
  // without leading zeros.
  EXPECT_EQ(status->receipts[0].label, "RCP-1 · 1/1/2026");
  // Another family's child is refused by the rules, and the page gets no figures.
  EXPECT_EQ(await(service.load("s1", "c9", "Class_5")), std::nullopt);
}

TEST_F(ParentHomeTest, PicturesOfEveryTab) {
  useFees(ParentFeeStatus{.paid = 12000,
                          .pending = 3000,
                          .nextDue = kit::LocalDateTime::fromMicrosSinceEpoch(1'800'000'000'000'000LL),
                          .receipts = {{"RCP-12 · 5/1/2026", 5000}, {"RCP-7 · 5/12/2025", 7000}}});
  await(cloudApp->serverFirestore()
            .doc("schools/s1/school_config/contact")
            .set({{"whatsappGroupLink", "https://chat.whatsapp.com/abc"}}));
  putRoster("s1", "Class_8", {parentRosterEntry("c1", "Aarav Sharma", "आरव शर्मा", "Class_8")});
  putTwentyDays();
  // Chapters 7, 14 and 21, seven minutes apart.
  for (int minute = 1; minute <= 3; ++minute)
    quizBox().put("quiz_" + QString::number(minute), parentQuiz(minute * 7).toStoredText());
  // The first question is long on purpose of the layout: it has to wrap, while the other two fit
  // more easily.
  settings().put(
      Homework::kStoreKey,
      Homework::encode({parentHomework("Name three parts of a plant and draw each of them in your notebook "
                                       "with labels, then write one line about what each part does",
                                       HomeworkLevel::easy, true),
                        parentHomework("How does a seed grow?", HomeworkLevel::medium, false),
                        parentHomework("Why do leaves change colour?", HomeworkLevel::advanced, false)}));
  // Follows `useFees`, so the session belongs to the container that the page is given below.
  signInParent({"c1"});
  // The group prompt is answered once per school: marked shown so that it does not cover the pictures.
  settings().put("wa_group_prompt_s1", true);
  forEachScreenShot([&](const ScreenShot& shot) {
    // Each shot gets its own window and page, so size and language apply from the start and no tab
    // choice carries over.
    RoutedWindow routed;
    auto* page = static_cast<ParentHomePage*>(routed.open(
        "/parent", [this](const kit::RouterState&) { return new ParentHomePage(*container); },
        shot.windowSize()));
    ASSERT_TRUE(page);
    // The wait is not asserted: if the link does not come within two seconds, the pictures are
    // taken without its button.
    spinUntil([page] { return page->groupLink().has_value(); }, 2000);
    deleteOpenDialogs();
    // The names follow the page's tab order by position. A tab added or moved there has to be
    // changed here too, together with the count in the loop, or pictures get the wrong names.
    static const char* kTabs[] = {"attendance", "homework", "results", "fees", "notices", "progress"};
    for (int tab = 0; tab < 6; ++tab) {
      page->tabs()->setCurrentIndex(tab);
      takeScreenShot(*routed.window(), QString("parent_home_") + kTabs[tab], shot);
    }
  });
}

}  // namespace
