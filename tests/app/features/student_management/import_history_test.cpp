// The three import histories as the import writes them and the import pages list them.
#include "features/parent_management/data/parent_import_history_service.h"
#include "features/staff_management/data/staff_import_history_service.h"
#include "features/student_management/data/student_import_history_service.h"

#include "core/cloud/document_reader.h"

#include "cloud/cloud_app.h"
#include "cloud/firestore.h"
#include "kit/stream.h"

#include "support/app_test_device.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace {

using lumora::test::await;

// Writes through the three history services and reads back in two ways: straight from the stored
// document, and through the feed the pages listen to. Comparing both shows whether a fault lies in
// writing or in reading.
class ImportHistoryTest : public lumora::test::AppTestDevice {
 protected:
  void SetUp() override {
    AppTestDevice::SetUp();
    // The services run as a principal of school "s1", the same school the tests pass to them and
    // look under.
    actAs("principal", "s1");
  }
  cloud::Firestore& storedDb() { return cloudApp->serverFirestore(); }
  // Reads the document from the server side without the history services, so keys and raw values
  // are seen before any defaults are filled in.
  cloud::DocumentSnapshot stored(const QString& collection, const QString& id) {
    return await(storedDb().doc("schools/s1/" + collection + "/" + id).get());
  }
  template <class Feed>
  Feed firstFeed(kit::BroadcastStream<Feed> stream) {
    std::optional<Feed> got;
    // The subscription writes into `got`, so it is declared after it and is destroyed first. It
    // must also stay in scope during the wait, since dropping it would end the listening.
    kit::Subscription sub = stream.listen([&got](const Feed& f) { got = f; });
    EXPECT_TRUE(spinUntil([&got] { return got.has_value(); }));
    // If nothing arrives in time, the expectation above fails and an empty feed is returned. That
    // feed has no batches, so callers check the size before they index into it.
    return got.value_or(Feed{});
  }
};

TEST_F(ImportHistoryTest, AStudentBatchIsCreatedInProgressThenCompletedThenMarkedKeepingItsCounts) {
  StudentImportHistoryService& history = read(studentImportHistoryServiceProvider);
  const QString id = await(history.createBatch("class8.xlsx", "s1", "Asha Rao", "uid-1"));
  const cloud::DocumentSnapshot created = stored("student_imports", id);
  ASSERT_TRUE(created.exists());
  // The keys are compared as a list, so their order counts as well as their names. A key added to
  // the service has to be added here at the same place.
  EXPECT_EQ(
      created.data().keys(),
      (QStringList{"schoolId", "uploadedByUid", "uploadedByName", "fileName", "totalStudents", "successCount",
                   "failedCount", "createdStudentIds", "errors", "rolledBack", "status", "uploadedAt"}));
  EXPECT_EQ(created.data().value("status").toString(), "in_progress");
  // The upload time must come back as a real timestamp, because the list is ordered by it.
  EXPECT_TRUE(created.data().value("uploadedAt").toTimestamp().has_value());

  // The numbers are 1 failed, 2 created and 3 in total. They differ from each other, so two
  // swapped arguments would show in the checks below.
  await(history.completeBatch(id, {"st-1", "st-2"}, {"Row 4 (3): refused"}, 1, "s1", 2, 3));
  // Marking comes after completing, and the feed below must still show the counts and ids. The
  // mark may therefore change only its own key and not replace the document.
  await(history.markRolledBack("s1", id));
  const cloud::DocumentSnapshot done = stored("student_imports", id);
  EXPECT_EQ(done.data().value("status").toString(), "completed");
  EXPECT_EQ(DocumentReader(done.data()).textList("errors"), QStringList{"Row 4 (3): refused"});

  const StudentImportHistoryFeed feed = firstFeed(history.watchHistory("s1"));
  ASSERT_EQ(feed.error, std::nullopt);
  ASSERT_EQ(feed.batches.size(), 1);
  const StudentImportBatch& batch = feed.batches[0];
  EXPECT_EQ(batch.id, id);
  EXPECT_EQ(batch.uploadedByName, "Asha Rao");
  EXPECT_EQ(batch.fileName, "class8.xlsx");
  EXPECT_TRUE(batch.uploadedAt.has_value());
  EXPECT_EQ(batch.totalStudents, 3);
  EXPECT_EQ(batch.successCount, 2);
  EXPECT_EQ(batch.failedCount, 1);
  EXPECT_EQ(batch.createdStudentIds, (QStringList{"st-1", "st-2"}));
  EXPECT_TRUE(batch.rolledBack);
}

TEST_F(ImportHistoryTest, CompletingOrMarkingABatchThatIsNotThereFails) {
  StudentImportHistoryService& students = read(studentImportHistoryServiceProvider);
  // Completing an unknown batch must be an error and must not create it. A document made this way
  // would show up as a batch without a file name or uploader.
  EXPECT_ANY_THROW(await(students.completeBatch("gone", {}, {}, 0, "s1", 0, 0)));
  EXPECT_ANY_THROW(await(students.markRolledBack("s1", "gone")));
  EXPECT_ANY_THROW(
      await(read(staffImportHistoryServiceProvider).completeBatch("gone", {}, {}, 0, "s1", 0, 0)));
  EXPECT_ANY_THROW(await(read(parentImportHistoryServiceProvider).markRolledBack("s1", "gone")));
  // The failed calls have left no document behind.
  EXPECT_EQ(await(storedDb().collection("schools/s1/student_imports").get()).size(), 0);
  EXPECT_EQ(await(storedDb().collection("schools/s1/staff_imports").get()).size(), 0);
  // A batch id that is not one path segment names no batch.
  EXPECT_ANY_THROW(await(students.markRolledBack("s1", "a/b")));
}

TEST_F(ImportHistoryTest, TheListHoldsTheFiftyNewestBatchesNewestFirst) {
  // 51 batches, each one second newer than the one before. With room for 50 the oldest, b0, drops
  // out, so the list runs from b50 down to b1.
  for (int i = 0; i < 51; ++i) {
    await(storedDb()
              .doc(QStringLiteral("schools/s1/student_imports/b%1").arg(i))
              .set({{"schoolId", "s1"},
                    {"fileName", QStringLiteral("f%1.xlsx").arg(i)},
                    {"uploadedAt", cloud::Timestamp::fromMicros(1'700'000'000'000'000 + i * 1'000'000LL)}}));
  }
  const StudentImportHistoryFeed feed =
      firstFeed(read(studentImportHistoryServiceProvider).watchHistory("s1"));
  ASSERT_EQ(feed.error, std::nullopt);
  ASSERT_EQ(feed.batches.size(), 50);
  EXPECT_EQ(feed.batches.first().id, "b50");
  EXPECT_EQ(feed.batches.last().id, "b1");
}

TEST_F(ImportHistoryTest, StaffAndParentBatchesWriteTheirKeysAndReadMissingOnesAsDefaults) {
  StaffImportHistoryService& staff = read(staffImportHistoryServiceProvider);
  const QString staffId =
      await(staff.createBatch("teachers.csv", "s1", "Asha Rao", "uid-1", PersonnelImportKind::teacher));
  // Unlike a student batch, a new staff batch has neither "errors" nor "status", and it carries
  // the import type instead.
  EXPECT_EQ(
      stored("staff_imports", staffId).data().keys(),
      (QStringList{"schoolId", "importType", "uploadedByUid", "uploadedByName", "fileName", "totalRecords",
                   "successCount", "failedCount", "createdStaffIds", "rolledBack", "uploadedAt"}));
  EXPECT_EQ(stored("staff_imports", staffId).data().value("importType").toString(), "teacher");
  await(staff.completeBatch(staffId, {"sf-1"}, {}, 0, "s1", 1, 1));
  const cloud::DocumentSnapshot staffDone = stored("staff_imports", staffId);
  // Completing adds the "errors" key even when there were none, so a completed staff batch has an
  // empty list where a new one has no key.
  EXPECT_TRUE(staffDone.data().contains("errors"));
  EXPECT_EQ(DocumentReader(staffDone.data()).textList("errors"), QStringList());

  ParentImportHistoryService& parents = read(parentImportHistoryServiceProvider);
  const QString parentId = await(parents.createBatch("parents.xlsx", "s1", "Asha Rao", "uid-1"));
  // A parent batch has the staff batch's layout without the type, and its ids are stored under
  // "createdParentIds".
  EXPECT_EQ(stored("parent_imports", parentId).data().keys(),
            (QStringList{"schoolId", "uploadedByUid", "uploadedByName", "fileName", "totalRecords",
                         "successCount", "failedCount", "createdParentIds", "rolledBack", "uploadedAt"}));
  await(parents.completeBatch(parentId, {"p-1", "p-2"}, {}, 0, "s1", 2, 2));
  const ParentImportHistoryFeed parentFeed = firstFeed(parents.watchHistory("s1"));
  ASSERT_EQ(parentFeed.batches.size(), 1);
  EXPECT_EQ(parentFeed.batches[0].createdParentIds, (QStringList{"p-1", "p-2"}));
  EXPECT_EQ(parentFeed.batches[0].totalRecords, 2);

  // Written by an older import: no type, no name, no file name.
  await(storedDb()
            .doc("schools/s1/staff_imports/old")
            .set({{"totalRecords", 4}, {"uploadedAt", cloud::Timestamp::fromMicros(1'600'000'000'000'000)}}));
  // The old document's time lies years before the batch created above, so with the newest first it
  // is the second entry.
  const StaffImportHistoryFeed feed = firstFeed(staff.watchHistory("s1"));
  ASSERT_EQ(feed.error, std::nullopt);
  ASSERT_EQ(feed.batches.size(), 2);
  const StaffImportBatch& old = feed.batches[1];
  EXPECT_EQ(old.id, "old");
  // A batch without a type reads as "staff", so code that lists old batches needs no case for an
  // empty type.
  EXPECT_EQ(old.importType, "staff");
  EXPECT_EQ(old.uploadedByName, "");
  // A missing file name stays absent, while a missing uploader name reads as an empty text.
  // Callers have to treat the two differently.
  EXPECT_EQ(old.fileName, std::nullopt);
  EXPECT_EQ(old.totalRecords, 4);
  EXPECT_EQ(old.createdStaffIds, QStringList());
  EXPECT_FALSE(old.rolledBack);
  EXPECT_EQ(feed.batches[0].importType, "teacher");
}

TEST_F(ImportHistoryTest, ABatchWithAKeyOfTheWrongTypeFailsTheWholeList) {
  // The error and the number of batches of a history's first list.
  using Listing = std::function<std::pair<std::optional<QString>, qsizetype>()>;
  // The three services return different feed types, so a generic lambda reduces each to a pair of
  // error and count, which lets one table hold them together. The service is captured by reference
  // and must still exist when the listing is run.
  const auto listing = [this](auto& service) -> Listing {
    return [this, &service] {
      const auto feed = firstFeed(service.watchHistory("s1"));
      return std::pair{feed.error, feed.batches.size()};
    };
  };
  // One stored key of the wrong type, the collection it goes into, and the way to list that
  // collection.
  struct Case {
    const char* collection;
    cloud::Map bad;
    Listing list;
  };
  const std::vector<Case> cases{
      {"student_imports", {{"successCount", "three"}}, listing(read(studentImportHistoryServiceProvider))},
      {"student_imports", {{"errors", "none"}}, listing(read(studentImportHistoryServiceProvider))},
      {"staff_imports", {{"importType", 1}}, listing(read(staffImportHistoryServiceProvider))},
      {"parent_imports", {{"failedCount", "0"}}, listing(read(parentImportHistoryServiceProvider))},
      {"parent_imports", {{"uploadedByUid", false}}, listing(read(parentImportHistoryServiceProvider))}};
  for (const Case& c : cases) {
    // Collections repeat in the table, so the trace names the bad key too, for example
    // "student_imports errors".
    SCOPED_TRACE(c.collection + std::string(" ") + c.bad.keys().first().toStdString());
    const QString base = QStringLiteral("schools/s1/") + c.collection;
    // The readable batch is the newer one and would come first in the list. A reader that stopped
    // at the bad batch but kept what it had would return 1, not the expected 0.
    await(storedDb().doc(base + "/good").set({{"uploadedAt", cloud::Timestamp::fromMicros(2'000'000)}}));
    cloud::Map bad = c.bad;
    // The bad batch needs an upload time as well, so that it takes its place in the ordered list
    // and its one wrong key is what fails.
    bad.insert("uploadedAt", cloud::Timestamp::fromMicros(1'000'000));
    await(storedDb().doc(base + "/bad").set(bad));
    const auto [error, listed] = c.list();
    // A failure arrives as an error inside the feed, not as an exception or a silent stream, so
    // the page has something to show.
    EXPECT_TRUE(error.has_value());
    EXPECT_EQ(listed, 0);
    // The next case starts with no bad batch in this collection, so its result comes from its own
    // key alone.
    await(storedDb().doc(base + "/bad").remove());
  }
}

}  // namespace
