/*
 * Checks how a school's local data is written to daily JSON files, a zip, a PDF and a spreadsheet,
 * and how a zip is read back into the database. The fixture puts a database of its own behind the
 * service through a provider override, so a test can fill tables directly, run the service and
 * look at the rows or files that result. Exports and restores need a signed-in account with the
 * right role, while the daily backup runs without one. The backup folder is shared between tests
 * and is therefore emptied before each. Restores are judged by comparing the whole database before
 * and after, or by the rows they leave marked as pending.
 */
#include "core/admin/domain/state_error.h"
#include "core/auth/session/auth_session_notifier.h"
#include "core/classroom_snapshot/models/session_record.h"
#include "core/classroom_snapshot/services/snapshot_history_service.h"
#include "core/database/sqlite/app_database.h"
#include "core/export/xlsx_reader.h"
#include "core/offline/backup/school_backup_service.h"
#include "core/offline/dao/student_local_dao.h"
#include "core/offline/dao/sync_queue_dao.h"
#include "core/sync/sync_queue_service.h"
#include "kit/box_store.h"
#include "kit/clock.h"
#include "kit/json.h"
#include "kit/paths.h"
#include "kit/zip_reader.h"
#include "support/qpdf_check.h"
#include "support/app_test_device.h"
#include "support/file_modes.h"
#include "support/zip_builder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <poppler-qt6.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <memory>

namespace {

using lumora::test::await;

StudentProfile backupStudent(int n, const QString& schoolId = "s1") {
  StudentProfile p;
  // Students of s1 get "st-001" and those of s2 get "s2-st-001", so the same number can be used in
  // two schools without one row replacing the other.
  p.id = (schoolId == "s1" ? QString() : schoolId + "-") +
         QStringLiteral("st-%1").arg(n, 3, 10, QLatin1Char('0'));
  p.schoolId = schoolId;
  p.studentIdCode = QStringLiteral("CODE-%1").arg(n);
  p.name = QStringLiteral("आरव शर्मा %1").arg(n);
  // Padding with zeros makes text order match number order, so "010" follows "009". The mobile
  // number below is built the same way: student 200 gets 9876500200, which the PDF test uses to
  // tell rows apart.
  p.rollNumber = QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0'));
  p.admissionNumber = QStringLiteral("ADM-%1").arg(n);
  p.className = "Class_8";
  p.section = "B";
  p.parentName = "Sunil";
  p.parentMobile = "98765" + QStringLiteral("%1").arg(n, 5, 10, QLatin1Char('0'));
  p.parentEmail = "sunil@example.in";
  p.motherName = "Meena";
  p.aadhaar = "1234 5678 9012";
  p.transportRequired = true;
  p.address = "Rampur";
  p.status = UserAccountStatus::approved;
  // A fixed time and not the current one, so profiles built twice, or read back after a restore,
  // can compare equal.
  p.createdAt = kit::LocalDateTime(2025, 4, 1, 9, 30);
  return p;
}

class SchoolBackupServiceTest : public lumora::test::AppTestDevice {
 protected:
  void SetUp() override {
    AppTestDevice::SetUp();
    // The documents folder outlives one test: each starts with no backups.
    QDir(folder()).removeRecursively();
  }
  // The service gets the same database holder that the helpers below write through; without this
  // override the rows added by a test would not be the ones it backs up.
  std::vector<kit::Override> extraOverrides() override {
    return {appDatabaseProvider.overrideWithValue(m_holder)};
  }

  SchoolBackupService& backups() { return read(schoolBackupServiceProvider); }
  kit::sql::Database& db() { return *await(m_holder->database()); }
  QString folder() const { return QDir(kit::documentsFolder()).filePath("school_backups"); }

  // The address is made from the role alone, so one test should not add the same role twice for
  // different schools. A failed ASSERT here leaves only this helper, and the test carries on
  // without a signed-in user.
  void signInAs(const QString& role, const QString& schoolId = "s1") {
    const QString email = role + "@school.in";
    addAccount(email, "secret1", role, schoolId);
    ASSERT_EQ(await(read(authSessionProvider).signIn(email, "secret1")), std::nullopt);
  }
  void addStudents(int count, const QString& schoolId = "s1") {
    StudentLocalDao dao(*m_holder);
    for (int i = 1; i <= count; ++i) await(dao.upsert(backupStudent(i, schoolId)));
  }
  void addRow(const QString& sql, const QVariantList& values) { db().exec(sql, values); }

  // Every table's rows in a fixed order: what "unchanged" means for the database.
  QStringList dump() {
    // One line of text per row, so two dumps can be compared as lists and a mismatch names the
    // table. Table names come from the database itself, so a new table is covered without a change
    // here.
    QStringList out;
    for (const QVariantList& t :
         db().rows("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name")) {
      const QString table = t[0].toString();
      // Leaves out SQLite's internal tables and those with _fts in their names, so differences
      // there do not count as a change.
      if (table.startsWith("sqlite_") || table.contains("_fts")) continue;
      // Without an ORDER BY SQLite promises no order, and equal tables could give different dumps.
      // Sorting by rowid works only for tables that have one; a table created WITHOUT ROWID would
      // make this query fail.
      for (const QVariantList& row : db().rows("SELECT * FROM \"" + table + "\" ORDER BY rowid")) {
        QStringList cells;
        // NULL is written out because a null and an empty text would otherwise both become an
        // empty cell, hiding a change from one to the other.
        for (const QVariant& v : row) cells << (v.isNull() ? "NULL" : v.toString());
        out << table + ": " + cells.join('|');
      }
    }
    return out;
  }

  static kit::OrderedJson readJson(const QByteArray& bytes) {
    const std::optional<kit::OrderedJson> json = kit::parseJson(bytes);
    EXPECT_TRUE(json && json->is_object());
    // Text that cannot be parsed has already been reported above; the empty object lets the test
    // go on to its other checks instead of reading from an empty optional.
    return json ? *json : kit::OrderedJson::object();
  }
  // The keys come out in document order, because OrderedJson keeps the order in which they were
  // written. Comparisons with this list therefore check order as well as presence.
  static QStringList keysOf(const kit::OrderedJson& object) {
    QStringList keys;
    for (auto& [key, value] : object.items()) keys << QString::fromStdString(key);
    return keys;
  }
  static QByteArray backupEntry(const QString& zipPath) {
    kit::ZipReader reader = kit::ZipReader::openFile(zipPath);
    EXPECT_EQ(reader.entries().size(), 1);
    const kit::ZipEntry* entry = reader.find("backup.json");
    EXPECT_NE(entry, nullptr);
    // EXPECT_NE does not stop the function, so the missing entry has to be handled here before it
    // is dereferenced.
    if (!entry) return {};
    const QByteArray bytes = reader.readAll(*entry);
    // The size stated in the zip has to match the bytes that were really unpacked.
    EXPECT_EQ(entry->declaredSize, bytes.size());
    return bytes;
  }
  QString writeBackupZip(const QString& name, const QByteArray& json) {
    const QString path = lumora::test::freshDir("restore-input") + "/" + name;
    lumora::test::writeZip(path, {lumora::test::ZipItem{.name = "backup.json", .bytes = json}});
    return path;
  }

  // Initialised while the fixture object is being built, before SetUp runs, so the holder exists
  // by the time extraOverrides hands it out.
  std::shared_ptr<AppDatabase> m_holder =
      std::make_shared<AppDatabase>(lumora::test::freshDir("school-backup") + "/tessaro.db");
};

// The complete list of a student's keys in file order. A field that is added, dropped or moved in
// the student's JSON fails the comparison in the daily backup test, so this list has to be changed
// along with it.
const QStringList kLocalStudentKeys{"id",
                                    "schoolId",
                                    "studentIdCode",
                                    "name",
                                    "photoUrl",
                                    "rollNumber",
                                    "admissionNumber",
                                    "className",
                                    "section",
                                    "parentName",
                                    "parentMobile",
                                    "parentEmail",
                                    "fatherName",
                                    "motherName",
                                    "gender",
                                    "dateOfBirth",
                                    "studentMobile",
                                    "aadhaar",
                                    "category",
                                    "religion",
                                    "previousSchool",
                                    "transportRequired",
                                    "hostelRequired",
                                    "address",
                                    "bloodGroup",
                                    "status",
                                    "linkedUserUid",
                                    "createdAt",
                                    "updatedAt"};

TEST_F(SchoolBackupServiceTest, TheDailyFileHoldsTheSchoolsDataInOrderAndIsMadeOncePerDay) {
  addStudents(2);
  // A student and an attendance row of s2 sit beside those of s1, so a query that forgot to filter
  // by school would give larger counts below.
  addStudents(1, "s2");
  addRow(
      "INSERT INTO attendance (id, school_id, student_id, class_id, date, time, status) VALUES "
      "('a1', 's1', 'st-001', 'Class_8', '2026-01-01', '09:00', 'present')",
      {});
  addRow(
      "INSERT INTO attendance (id, school_id, student_id, class_id, date, time) VALUES "
      "('a2', 's2', 'st-001', 'Class_8', '2026-01-01', '09:00')",
      {});
  addRow(
      "INSERT INTO marks (id, school_id, student_id, class_id, subject, marks, max_marks, updated_at) VALUES "
      "('m1', 's1', 'st-001', 'Class_8', 'Maths', 45.5, 50, '2026-01-01T09:00:00.000')",
      {});
  // The payload holds the value "x" so that the test can look for it in the backup; finding it
  // there would mean the queue's content had been written in readable form.
  await(read(syncQueueServiceProvider)
            .enqueue("st-001", SyncEntityType::student, SyncOperation::update, kit::OrderedMap{{"name", "x"}},
                     "s1"));
  const SessionRecord record{"sess-1",
                             "t1",
                             "Ravi",
                             "Class_8",
                             "Maths",
                             "Ch 1",
                             "2026-01-01T08:00:00.000",
                             "2026-01-01T08:30:00.000"};
  // The history lives in the settings as JSON text and not in a table. The backup has to parse it
  // and write a real array, which is compared below with the record itself.
  settings().put("classroom_snapshot_history",
                 QString::fromUtf8(kit::compactJson(kit::OrderedJson::array({record.toJson()}))));

  // Time stands still from here on, so exportedAt can be compared exactly and the file name
  // computed here is the one the service uses.
  kit::ScopedFakeClock clock;
  const QString day = kit::LocalDateTime::now().toIso8601().left(10);
  const QString path = folder() + "/backup_s1_" + day + ".json";
  testing::internal::CaptureStdout();
  // Nobody is signed in at this point. The daily backup has to work that way, unlike the exports
  // tested further down.
  await(backups().runAutoBackupIfNeeded("s1"));
  const QString console = QString::fromStdString(testing::internal::GetCapturedStdout());
  EXPECT_TRUE(console.contains("[AutoBackup] backup_s1_" + day + ".json created")) << console.toStdString();

  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray bytes = file.readAll();
  file.close();
  EXPECT_FALSE(bytes.contains('\n')) << "written without indentation";
  const kit::OrderedJson doc = readJson(bytes);
  EXPECT_EQ(keysOf(doc), (QStringList{"schoolId", "exportedAt", "backupType", "students", "attendance",
                                      "homework", "marks", "timetable", "fees", "library", "sync_queue",
                                      "classroom_snapshot_history"}));
  EXPECT_EQ(doc["schoolId"], "s1");
  EXPECT_EQ(doc["exportedAt"], kit::LocalDateTime::now().toIso8601().toStdString());
  EXPECT_EQ(doc["backupType"], "auto_daily");
  ASSERT_EQ(doc["students"].size(), 2u);
  EXPECT_EQ(keysOf(doc["students"][0]), kLocalStudentKeys);
  EXPECT_EQ(doc["students"][0]["id"], "st-001");
  EXPECT_EQ(doc["students"][0]["aadhaar"], "1234 5678 9012");
  ASSERT_EQ(doc["attendance"].size(), 1u) << "only the school's rows";
  EXPECT_EQ(doc["attendance"][0]["id"], "a1");
  EXPECT_EQ(doc["attendance"][0]["status"], "present");
  ASSERT_EQ(doc["marks"].size(), 1u);
  // Column types survive the export: 45.5 stays a number and is not turned into text, and the
  // exam_id that was not given is written as null, not left out.
  EXPECT_TRUE(doc["marks"][0]["marks"].is_number_float());
  EXPECT_EQ(doc["marks"][0]["marks"], 45.5);
  EXPECT_TRUE(doc["marks"][0]["exam_id"].is_null());
  // A table with no rows gives an empty list, so the key is present either way.
  EXPECT_EQ(doc["homework"], kit::OrderedJson::array());
  ASSERT_EQ(doc["sync_queue"].size(), 1u);
  EXPECT_TRUE(doc["sync_queue"][0]["retry_count"].is_number_integer());
  EXPECT_FALSE(
      QString::fromStdString(doc["sync_queue"][0]["payload_json"].get<std::string>()).contains("\"x\""))
      << "queue payloads stay in their protected form";
  EXPECT_EQ(doc["classroom_snapshot_history"], kit::OrderedJson::array({record.toJson()}));
  // Only the owner may read or write the file and open the folder, because the backup contains
  // personal data such as the students' aadhaar values in plain form.
  EXPECT_EQ(lumora::test::modeOf(path), 0600);
  EXPECT_EQ(lumora::test::modeOf(folder()), 0700);

  // A second start of the day writes nothing, and prunes nothing.
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  // Overwriting the file with a marker makes a second write visible: if the service wrote again on
  // the same day, "kept" would be gone.
  file.write("kept");
  file.close();
  testing::internal::CaptureStdout();
  await(backups().runAutoBackupIfNeeded("s1"));
  EXPECT_EQ(QString::fromStdString(testing::internal::GetCapturedStdout()), "");
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), "kept");
}

TEST_F(SchoolBackupServiceTest, KeepsTheNewestNinetyDailyFilesOfTheSchoolAndTouchesNothingElse) {
  QDir().mkpath(folder());
  const kit::LocalDateTime first(2025, 1, 1);
  QStringList old;
  // Ninety days from 1 January 2025 reach 31 March. Together with the file written for today that
  // makes 91, one more than is kept, so exactly the first has to go.
  for (int i = 0; i < 90; ++i) old << "backup_s1_" + first.addDays(i).toIso8601().left(10) + ".json";
  // Names that resemble a daily file of s1 without being one: another school, a school id that
  // itself begins with "s1_", no date, a zip, and an extra ending. Matching on the prefix
  // "backup_s1_" alone would catch some of them, and two carry dates from 2024, older than the
  // file that is pruned.
  const QStringList others{"backup_s2_2025-01-01.json", "backup_s1_x_2024-01-01.json", "backup_s1_notes.json",
                           "school_s1_backup.zip", "backup_s1_2024-01-01.json.bak"};
  for (const QString& name : old + others) {
    QFile f(folder() + "/" + name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  kit::ScopedFakeClock clock;  // 2026-01-01: newer than every file above
  testing::internal::CaptureStdout();
  await(backups().runAutoBackupIfNeeded("s1"));
  const QString console = QString::fromStdString(testing::internal::GetCapturedStdout());
  EXPECT_TRUE(console.contains("[AutoBackup] pruned old: " + old.first())) << console.toStdString();

  const QStringList left = QDir(folder()).entryList(QDir::Files);
  EXPECT_FALSE(left.contains(old.first()));
  for (const QString& name : old.mid(1)) EXPECT_TRUE(left.contains(name)) << name.toStdString();
  for (const QString& name : others) EXPECT_TRUE(left.contains(name)) << name.toStdString();
  // The 89 files left from 2025 and the new one for today. The pattern is anchored at both ends so
  // the lookalikes are not counted.
  EXPECT_EQ(left.filter(QRegularExpression("^backup_s1_\\d{4}-\\d{2}-\\d{2}\\.json$")).size(), 90);
}

TEST_F(SchoolBackupServiceTest, ThePdfStatesEveryStudentListsTheFirstTwoHundredAndTheSheetHoldsThemAll) {
  signInAs("principal");
  // More than the 200 rows the PDF lists, so the total and the number of listed students differ
  // and can be checked separately.
  addStudents(250);
  const QString pdfPath = await(backups().exportPdfSummary("s1"));
  EXPECT_EQ(pdfPath, folder() + "/school_s1_summary.pdf");
  EXPECT_EQ(lumora::test::modeOf(pdfPath), 0600);
  std::unique_ptr<Poppler::Document> pdf = Poppler::Document::load(pdfPath);
  ASSERT_TRUE(pdf);
  QString text;
  for (int i = 0; i < pdf->numPages(); ++i) {
    std::unique_ptr<Poppler::Page> page(pdf->page(i));
    // A4 in points, at 72 to the inch: 210 mm by 297 mm. It is checked on each page, since later
    // ones are started by the flow of the table.
    EXPECT_NEAR(page->pageSizeF().width(), 595.28, 0.01);
    EXPECT_NEAR(page->pageSizeF().height(), 841.89, 0.01);
    text += page->text(QRectF()) + "\n";
  }
  EXPECT_GT(pdf->numPages(), 1) << "the table flows over pages";
  EXPECT_TRUE(text.contains("School Backup Summary — s1"));
  EXPECT_TRUE(text.contains("Exported: "));
  EXPECT_TRUE(text.contains("Total Students: 250"));
  EXPECT_TRUE(text.contains("Parent Mobile"));
  // A name from the middle of the list, whose vowel signs and joined letters must come back from
  // the PDF as the original text.
  EXPECT_TRUE(text.contains("आरव शर्मा 137")) << "Hindi names read back whole";
  // The mobile number appears once per student, so it marks the last listed row, 200, and the
  // first that is left out, 201.
  EXPECT_TRUE(text.contains("9876500200"));
  EXPECT_FALSE(text.contains("9876500201")) << "the 201st student is not listed";

  const QString xlsxPath = await(backups().exportExcel("s1"));
  EXPECT_TRUE(QFileInfo(xlsxPath).fileName().startsWith("school_s1_"));
  EXPECT_TRUE(xlsxPath.endsWith(".xlsx"));
  EXPECT_EQ(lumora::test::modeOf(xlsxPath), 0600);
  const XlsxReadResult sheet = readXlsxFile(xlsxPath);
  ASSERT_TRUE(sheet.workbook) << sheet.error.toStdString();
  // The first sheet is an empty "Sheet1" and the students are on the second, so code that reads
  // the export has to go by name or take index 1.
  ASSERT_EQ(sheet.workbook->sheets().size(), 2u);
  EXPECT_EQ(sheet.workbook->sheets()[0].name(), "Sheet1");
  EXPECT_TRUE(sheet.workbook->sheets()[0].isEmpty());
  const XlsxSheet& students = sheet.workbook->sheets()[1];
  EXPECT_EQ(students.name(), "Students");
  // One header row and 250 students; unlike the PDF, the sheet has no limit at 200.
  ASSERT_EQ(students.rowCount(), 251);
  EXPECT_EQ(students.rows()[0], (QVariantList{"Roll", "Name", "Class", "Parent", "Mobile", "Status"}));
  EXPECT_EQ(students.rows()[1],
            (QVariantList{"001", "आरव शर्मा 1", "Class_8", "Sunil", "9876500001", "approved"}));
  // Row 250 is the last student. Roll numbers have to be text, because a number cell would turn
  // "001" into 1.
  EXPECT_EQ(students.cell(250, 0).typeId(), QMetaType::QString) << "numbers stay text cells";
  QFile written(pdfPath);
  ASSERT_TRUE(written.open(QIODevice::ReadOnly));
  LUMORA_EXPECT_QPDF_PASSES(written.readAll());
}

TEST_F(SchoolBackupServiceTest, NoStudentsGiveAZeroTotalAndAHeaderOnlySheet) {
  signInAs("principal");
  std::unique_ptr<Poppler::Document> pdf = Poppler::Document::load(await(backups().exportPdfSummary("s1")));
  ASSERT_TRUE(pdf);
  EXPECT_EQ(pdf->numPages(), 1);
  const QString text = std::unique_ptr<Poppler::Page>(pdf->page(0))->text(QRectF());
  EXPECT_TRUE(text.contains("Total Students: 0"));
  EXPECT_TRUE(text.contains("Roll"));
  const XlsxReadResult sheet = readXlsxFile(await(backups().exportExcel("s1")));
  ASSERT_TRUE(sheet.workbook);
  // With no students the header row is still written, so the sheet has one row and not none.
  EXPECT_EQ(sheet.workbook->sheets()[1].rowCount(), 1);
}

TEST_F(SchoolBackupServiceTest, AZipExportComesBackWithEveryStudentWholeAndNothingQueued) {
  signInAs("principal");
  addStudents(3);
  // The row is stored as 'synced' on purpose: when it reads 'pending' after the restore, the
  // restore must have set that itself.
  addRow(
      "INSERT INTO homework (id, school_id, class_id, subject, chapter_id, description, due_date, "
      "created_by, "
      "sync_status) VALUES ('h1', 's1', 'Class_8', 'Maths', 'c1', 'Page 4', '2026-01-02', 't1', 'synced')",
      {});
  const QString zipPath = await(backups().exportZip("s1"));
  EXPECT_EQ(zipPath, folder() + "/school_s1_backup.zip");
  EXPECT_EQ(lumora::test::modeOf(zipPath), 0600);
  const kit::OrderedJson doc = readJson(backupEntry(zipPath));
  // A zip has neither backupType nor classroom_snapshot_history; those two keys appear only in the
  // daily file.
  EXPECT_EQ(keysOf(doc), (QStringList{"schoolId", "exportedAt", "students", "attendance", "homework", "marks",
                                      "timetable", "fees", "library", "sync_queue"}));

  StudentLocalDao dao(*m_holder);
  const std::vector<StudentProfile> before = await(dao.listBySchool("s1"));
  // The rows are removed first, so what is found after the restore can only have come from the
  // zip.
  db().exec("DELETE FROM students");
  db().exec("DELETE FROM homework");
  const RestoreResult result = await(backups().restoreFromZip(zipPath, "s1"));
  EXPECT_EQ(result.message, "Restored school data — will sync when online");

  EXPECT_EQ(await(dao.listBySchool("s1")), before) << "every field comes back";
  // DISTINCT folds equal values together, so a single 'pending' row means that no student has any
  // other state.
  EXPECT_EQ(db().rows("SELECT DISTINCT sync_status FROM students"), (std::vector<QVariantList>{{"pending"}}));
  EXPECT_EQ(db().rows("SELECT id, sync_status FROM homework"),
            (std::vector<QVariantList>{{"h1", "pending"}}));
  // A backup's older copies never go over newer cloud records: the rows wait, marked pending.
  EXPECT_TRUE(await(read(syncQueueServiceProvider).dueForRetry("s1")).empty());
  EXPECT_EQ(db().rows("SELECT COUNT(*) FROM sync_queue"), (std::vector<QVariantList>{{0}}));
}

TEST_F(SchoolBackupServiceTest, ARestoreReadsStudentsAsTheLocalStoreDoesInTheReceivingSchool) {
  signInAs("principal");
  StudentLocalDao dao(*m_holder);
  StudentProfile existing = backupStudent(9);
  // Takes the first name the restore would give to a student without an id. The restore has to
  // notice this and start at restored_2, or it would overwrite this student. Its roll number "009"
  // sorts as text before "1", which is why it comes first below.
  existing.id = "restored_1";
  await(dao.upsert(existing));
  // Two students come without a usable id, one with the key missing and one with null, and the
  // third has its own. The attendance row names another school and claims to be synced; both have
  // to be replaced. A null in place of the fees list must be accepted like an empty one.
  const QByteArray json = R"({"schoolId":"other","students":[
      {"name":"Meera","rollNumber":"1"},
      {"id":null,"name":"Kabir","rollNumber":"2","section":"C","status":"approved","hostelRequired":true},
      {"id":"st-x","name":"Asha","rollNumber":"3","className":"Class_5"}],
    "attendance":[{"id":"a1","school_id":"other","student_id":"st-x","class_id":"Class_5","date":"2026-01-01",
                   "time":"09:00","status":"absent","sync_status":"synced"}],
    "fees":null})";
  EXPECT_EQ(await(backups().restoreFromZip(writeBackupZip("plain.zip", json), "s1")).message,
            "Restored school data — will sync when online");

  const std::vector<StudentProfile> students = await(dao.listBySchool("s1"));
  ASSERT_EQ(students.size(), 4u);
  QStringList ids;
  for (const StudentProfile& s : students) ids << s.id;
  // In roll order: the row that held "restored_1" already comes first.
  EXPECT_EQ(ids, (QStringList{"restored_1", "restored_2", "restored_3", "st-x"}))
      << "new ids beside the row that held one already";
  // The student who was there before is unchanged, field for field, although the backup brought in
  // three others.
  EXPECT_EQ(students[0], existing);
  EXPECT_EQ(students[1].name, "Meera");
  EXPECT_EQ(students[1].section, "A") << "a missing section reads A";
  // Meera's entry has no status and reads as pending, while Kabir's "approved" below is kept as
  // given.
  EXPECT_EQ(students[1].status, UserAccountStatus::pending);
  EXPECT_EQ(students[1].schoolId, "s1");
  EXPECT_EQ(students[2].section, "C");
  EXPECT_EQ(students[2].status, UserAccountStatus::approved);
  EXPECT_TRUE(students[2].hostelRequired);
  EXPECT_EQ(students[3].className, "Class_5");
  EXPECT_EQ(db().rows("SELECT school_id, status, sync_status FROM attendance"),
            (std::vector<QVariantList>{{"s1", "absent", "pending"}}))
      << "another school's rows land in the receiving school";
}

TEST_F(SchoolBackupServiceTest, ARestoreThatFailsLeavesTheDatabaseAsItWas) {
  signInAs("principal");
  addStudents(2);
  addRow(
      "INSERT INTO attendance (id, school_id, student_id, class_id, date, time) VALUES "
      "('a0', 's1', 'st-001', 'Class_8', '2026-01-01', '09:00')",
      {});
  // Taken after the school has data of its own, so both a lost row and an added one would show up
  // as a difference.
  const QStringList before = dump();
  // A valid entry for a student who already exists. If it is written before the faulty part is
  // reached, only undoing the whole restore brings the old name back; skipping the bad row would
  // leave "Changed" behind.
  const QByteArray student = R"({"id":"st-001","name":"Changed"})";
  struct Case {
    const char* what;
    QByteArray json;
  };
  const Case cases[] = {
      {"a key that is no column",
       R"({"students":[)" + student +
           R"(],"attendance":[{"id":"a9","student_id":"s","class_id":"c","date":"d",)"
           R"("time":"t","x\"; DROP TABLE students;--":"1"}]})"},
      {"a student that is no object", R"({"students":[)" + student + R"(,"st-2"]})"},
      {"an id that is no text", R"({"students":[{"id":7,"name":"Seven"}]})"},
      {"a name that is no text", R"({"students":[{"id":"st-9","name":["a"]}]})"},
      {"a value that fits no column", R"({"attendance":[{"id":"a9","student_id":{"a":1}}]})"},
      {"a row missing a required column", R"({"students":[)" + student + R"(],"homework":[{"id":"h9"}]})"},
      {"a document that is no object", R"(["students"])"},
      {"a list that is no list", R"({"students":{"id":"st-001"}})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The cases fail at different stages, in parsing, in type checks or in the database, so the
    // kind of exception is left open; what matters is that one is thrown and the data stays the
    // same.
    EXPECT_ANY_THROW(await(backups().restoreFromZip(writeBackupZip("bad.zip", c.json), "s1")));
    EXPECT_EQ(dump(), before);
  }
  EXPECT_EQ(await(read(syncQueueServiceProvider).counts("s1")), SyncCounts{}) << "nothing queued";

  const QString notAZip = lumora::test::freshDir("restore-input") + "/not.zip";
  QFile f(notAZip);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("plain text");
  f.close();
  // A file that cannot be opened as a zip throws, whereas a proper zip without the expected entry,
  // tested next, gives a message and no exception.
  EXPECT_THROW(await(backups().restoreFromZip(notAZip, "s1")), kit::ZipError);

  const QString missing = lumora::test::freshDir("restore-input") + "/other.zip";
  // The entry has the right file name but sits in a subfolder, so it does not count as
  // backup.json.
  lumora::test::writeZip(missing, {lumora::test::ZipItem{.name = "data/backup.json", .bytes = "{}"}});
  EXPECT_EQ(await(backups().restoreFromZip(missing, "s1")).message, "Invalid backup — backup.json missing");
  EXPECT_EQ(dump(), before);
}

TEST_F(SchoolBackupServiceTest, ABackupEntryBeyondItsCapIsRefusedWhileItInflates) {
  signInAs("principal");
  const QString path = lumora::test::freshDir("restore-input") + "/huge.zip";
  // One byte over the cap, the smallest size that has to be refused. The content is given as a
  // count of zeros, so the test does not have to build it as a byte array first.
  lumora::test::writeZip(path, {lumora::test::ZipItem{.name = "backup.json",
                                                      .zeros = SchoolBackupService::kMaxBackupBytes + 1}});
  // Written as try and catch rather than EXPECT_THROW, because the kind of the error has to be
  // looked at: TooLarge, and not a damaged zip.
  try {
    await(backups().restoreFromZip(path, "s1"));
    ADD_FAILURE() << "an oversized entry was read";
  } catch (const kit::ZipError& e) {
    EXPECT_EQ(e.kind(), kit::ZipFailure::TooLarge);
  }
}

TEST_F(SchoolBackupServiceTest, OnlyAnAdministratorOrThePrincipalOfTheSchoolMayExportOrRestore) {
  addStudents(1);
  const QString zip = writeBackupZip("ok.zip", R"({"students":[{"id":"st-5","name":"Five"}]})");
  // Runs the four protected operations and counts those refused with StateError. Another kind of
  // exception is not caught here and fails the test, so an unrelated error cannot pass for a
  // refusal.
  auto attempts = [&]() {
    int refused = 0;
    for (auto run : std::initializer_list<std::function<void()>>{
             [&] { await(backups().exportZip("s1")); }, [&] { await(backups().exportPdfSummary("s1")); },
             [&] { await(backups().exportExcel("s1")); },
             [&] { await(backups().restoreFromZip(zip, "s1")); }}) {
      try {
        run();
      } catch (const StateError&) {
        ++refused;
      }
    }
    return refused;
  };
  EXPECT_EQ(attempts(), 4) << "nobody signed in";
  signInAs("teacher");
  EXPECT_EQ(attempts(), 4) << "a teacher";
  EXPECT_FALSE(QDir(folder()).exists() && !QDir(folder()).entryList(QDir::Files).isEmpty())
      << "nothing written";
  // The zip would have added "st-5". One student still being there shows that the refused restores
  // wrote nothing.
  EXPECT_EQ(await(StudentLocalDao(*m_holder).listBySchool("s1")).size(), 1u);
  await(read(authSessionProvider).signOut());
  signInAs("principal", "s2");
  EXPECT_EQ(attempts(), 4) << "the principal of another school";
  await(read(authSessionProvider).signOut());
  signInAs("superAdmin", "hq");
  // The account belongs to "hq" and not to s1, so an administrator is not tied to a school the way
  // a principal is.
  EXPECT_EQ(attempts(), 0);
}

TEST_F(SchoolBackupServiceTest, ASchoolIdThatWouldLeaveTheFolderIsRefusedBeforeAnyFileIsNamed) {
  // Signed in with a role that may export from any school, so the refusals below are due to the id
  // alone; a missing right would throw StateError instead.
  signInAs("superAdmin", "hq");
  // Path separators of both kinds, a colon, the two dot names and an empty id. The id becomes part
  // of file names, so it has to be checked before a path is built.
  for (const QString id : {"../s1", "a/b", "a\\b", "c:d", ".", "..", ""}) {
    SCOPED_TRACE(id.toStdString());
    EXPECT_THROW(await(backups().runAutoBackupIfNeeded(id)), std::invalid_argument);
    EXPECT_THROW(await(backups().exportZip(id)), std::invalid_argument);
    EXPECT_THROW(await(backups().exportPdfSummary(id)), std::invalid_argument);
    EXPECT_THROW(await(backups().exportExcel(id)), std::invalid_argument);
  }
  // Either the folder was never created or it holds nothing, so the refusal came before a file was
  // written.
  EXPECT_TRUE(!QDir(folder()).exists() || QDir(folder()).isEmpty());
  EXPECT_FALSE(QFileInfo::exists(QDir(kit::documentsFolder()).filePath("school_s1_backup.zip")));
}

}  // namespace
