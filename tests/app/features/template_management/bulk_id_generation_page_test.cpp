// The bulk ID card page on the app test device, signed in to school "s1": the checks before a run, the
// archive written card by card and shared, a cancelled run, and pictures of the page during a run.
#include "features/template_management/presentation/pages/bulk_id_generation_page.h"

#include "core/auth/session/auth_session_notifier.h"
#include "core/theme/app_fonts.h"
#include "features/template_management/domain/document_template.h"
#include "kit/paths.h"
#include "kit/zip_reader.h"
#include "shared/widgets/action_button.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/app_snack_bar.h"
#include "shared/widgets/select_box.h"

#include "app/core/pdf/pdf_test_util.h"
#include "support/app_test_device.h"
#include "support/recording_share_target.h"
#include "support/routed_window.h"
#include "support/screen_shots.h"
#include "support/test_util.h"

#include <gtest/gtest.h>

#include <poppler-qt6.h>

#include <QComboBox>
#include <QDir>

namespace {

using namespace lumora::test;
using T = DocumentTemplateType;

// Runs the page against server documents and real files: archives land in the documents folder,
// and the share target records what would be handed on. That target is set statically on
// ErpExportService, so it outlasts a fixture unless TearDown resets it.
class BulkIdGenerationPageTest : public AppTestDevice {
 protected:
  void SetUp() override {
    AppTestDevice::SetUp();
    AppFonts::ensureLoaded();
    loadPdfFonts();
    AppLocale::setHindi(false);
    share = std::make_shared<RecordingShareTarget>();
    ErpExportService::setShareTarget(share);
    // Clearing the folder first means archives() can only list files made by the current test; a
    // folder that does not exist yet simply lists as empty.
    QDir(kit::documentsFolder()).removeRecursively();
    const QString email = "asha@school.in";
    addAccount(email, "secret1", "principal", "s1");
    EXPECT_EQ(await(container->read(authSessionProvider).signIn(email, "secret1")), std::nullopt);
  }
  void TearDown() override {
    // The page goes before the share target and the container it was built on.
    routed.close();
    ErpExportService::setShareTarget(nullptr);
    AppTestDevice::TearDown();
  }

  void addSchool() {
    await(cloudApp->serverFirestore().doc("schools/s1").set(cloud::Map{{"name", "Govt Inter College Rampur"}}));
  }
  // The document id is "card" for either side, so a second call replaces the first template and a
  // school here has at most one.
  void addCardTemplate(T side = T::studentIdCardFront) {
    DocumentTemplate t;
    t.schoolId = "s1";
    t.type = side;
    t.isDefault = true;
    TemplateField name;
    name.id = "name";
    name.mergeTag = "{{student_name}}";
    name.x = 0.05;
    name.y = 0.1;
    name.width = 0.9;
    name.height = 0.1;
    t.fields = {name};
    await(cloudApp->serverFirestore().doc("schools/s1/document_templates/card").set(t.toFirestore()));
  }
  void addStudents(int count) {
    for (int i = 1; i <= count; ++i) {
      // Zero padding to three digits turns 7 into GSS-007 and 40 into GSS-040, so codes sort as
      // text in the same order as the numbers.
      const QString code = QString("GSS-%1").arg(i, 3, 10, QChar('0'));
      // Ids start at st1 on each call, so calling again rewrites the same students instead of
      // adding more.
      await(cloudApp->serverFirestore()
                .doc("schools/s1/students/st" + QString::number(i))
                .set(cloud::Map{{"schoolId", "s1"},
                                {"name", "Student " + QString::number(i)},
                                {"studentIdCode", code},
                                {"rollNumber", QString::number(i)},
                                {"status", "approved"}}));
    }
  }

  BulkIdGenerationPage* open(QSize size = {1280, 720}) {
    QWidget* page = routed.open(
        "/bulk_documents", [this](const kit::RouterState&) { return new BulkIdGenerationPage(*container); }, size,
        QString("s1"));
    return qobject_cast<BulkIdGenerationPage*>(page);
  }
  // Starts a run and returns when the page is idle again. The run is detached, so the first wait
  // lets it become busy; without it the second wait could pass before anything had started. Its
  // short limit covers a run that ends too quickly to be seen as busy.
  void run(BulkIdGenerationPage* page) {
    kit::detached(BulkIdGenerationPage::generateAll(page), "test");
    spinUntil([page] { return page->isBusy(); }, 2000);
    spinUntil([page] { return !page->isBusy(); }, 60000);
  }
  static QString snack(const QWidget* context) {
    AppSnackBar* bar = AppSnackBar::current(context);
    return bar ? bar->text() : QString();
  }
  static QStringList archives() {
    return QDir(kit::documentsFolder()).entryList({"*.zip"}, QDir::Files);
  }

  std::shared_ptr<RecordingShareTarget> share;
  RoutedWindow routed;
};

TEST_F(BulkIdGenerationPageTest, WithoutATemplateOfTheSideNothingRunsAndThePageIsIdle) {
  addSchool();
  // Only the back side gets a template while the page starts on the front, so the lookup fails
  // although the school does have a template.
  addCardTemplate(T::studentIdCardBack);
  addStudents(1);
  BulkIdGenerationPage* page = open();
  ASSERT_TRUE(page);
  run(page);
  EXPECT_EQ(snack(page), "Bad state: No template for Student ID Card (Front). Create one first.");
  EXPECT_FALSE(page->isBusy());
  EXPECT_TRUE(page->findChild<AppButton*>("bulkIdGenerate")->button()->isEnabled());
  // Neither a file nor a share exists, so the missing template stopped the run before any output
  // was left behind.
  EXPECT_TRUE(archives().isEmpty());
  EXPECT_TRUE(share->shared.isEmpty());
}

TEST_F(BulkIdGenerationPageTest, EveryStudentGetsOneCardInTheSharedArchiveNamedByIdCode) {
  addSchool();
  addCardTemplate();
  BulkIdGenerationPage* page = open();
  ASSERT_TRUE(page);
  // No students: an empty archive is still shared.
  run(page);
  EXPECT_EQ(snack(page), "Generated 0 cards");
  ASSERT_EQ(share->shared.size(), 1);
  EXPECT_TRUE(share->shared[0].endsWith("|0 Student ID cards")) << share->shared[0].toStdString();
  // A recorded share is the path, a bar and the text, so section 0 is the archive's path.
  EXPECT_TRUE(kit::ZipReader::openFile(share->shared[0].section('|', 0, 0)).entries().isEmpty());

  // The students are added while the page is already open, so a result of 3 shows that each run
  // reads them afresh. The recorder is not cleared, which puts this share at index 1.
  addStudents(3);
  run(page);
  EXPECT_EQ(snack(page), "Generated 3 cards");
  ASSERT_EQ(share->shared.size(), 2);
  const QString path = share->shared[1].section('|', 0, 0);
  EXPECT_TRUE(QFileInfo(path).fileName().startsWith("student_id_cards_"));
  EXPECT_TRUE(share->shared[1].endsWith("|3 Student ID cards"));
  kit::ZipReader zip = kit::ZipReader::openFile(path);
  QStringList names;
  for (const kit::ZipEntry& entry : zip.entries()) {
    names << entry.name;
    // Poppler returns null for bytes that are not a PDF, so this checks each entry's content as
    // well as its name.
    const std::unique_ptr<Poppler::Document> pdf = Poppler::Document::loadFromData(zip.readAll(entry));
    ASSERT_TRUE(pdf) << entry.name.toStdString();
    EXPECT_EQ(pdf->numPages(), 1);
  }
  // The list comparison covers order too: cards must be in the archive by ascending code, with no
  // extra entries.
  EXPECT_EQ(names, (QStringList{"GSS-001.pdf", "GSS-002.pdf", "GSS-003.pdf"}));
}

TEST_F(BulkIdGenerationPageTest, TheSideIsFixedDuringARunAndACancelledRunLeavesNoArchive) {
  addSchool();
  addCardTemplate();
  // Forty cards leave enough work for the run to be still going after the first card, which the
  // checks below depend on.
  addStudents(40);
  BulkIdGenerationPage* page = open();
  ASSERT_TRUE(page);
  // run() would wait for the end, so the run is started directly and caught midway.
  kit::detached(BulkIdGenerationPage::generateAll(page), "test");
  spinUntil([page] { return page->done() >= 1; }, 20000);
  ASSERT_TRUE(page->isBusy());
  EXPECT_EQ(page->total(), 40);
  // No events are processed between the two reads, so the count and the text describe the same
  // moment, for example "1 / 40 — Student ".
  EXPECT_TRUE(page->progressText().startsWith(QString::number(page->done()) + " / 40 — Student "));
  EXPECT_FALSE(page->findChild<QComboBox*>("bulkIdSide")->isEnabled());
  EXPECT_FALSE(page->findChild<AppButton*>("bulkIdGenerate")->button()->isEnabled());
  // Calling the method directly goes round the disabled box and shows that the page itself ignores
  // a change of side while busy.
  page->chooseSide(T::studentIdCardBack);
  EXPECT_EQ(page->side(), T::studentIdCardFront);
  page->cancel();
  // Cancelling is only a request; the run is over when the page is no longer busy.
  spinUntil([page] { return !page->isBusy(); }, 20000);
  // A completed run would be idle as well, so a count below 40 is what proves that it stopped
  // early.
  EXPECT_LT(page->done(), 40);
  EXPECT_TRUE(archives().isEmpty()) << archives().join(", ").toStdString();
  EXPECT_TRUE(share->shared.isEmpty());
  // The next run goes to its end again.
  page->chooseSide(T::studentIdCardBack);
  // The same call that was ignored during the run takes effect now that the page is idle.
  EXPECT_EQ(page->side(), T::studentIdCardBack);
}

TEST_F(BulkIdGenerationPageTest, PicturesDuringARun) {
  addSchool();
  addCardTemplate();
  // One set of sixty students serves all shots, and it is large enough for the page to be still
  // busy when its picture is taken after two cards.
  addStudents(60);
  forEachScreenShot([&](const ScreenShot& shot) {
    BulkIdGenerationPage* page = open(shot.windowSize());
    ASSERT_TRUE(page);
    takeScreenShot(*routed.window(), "bulk_id/idle", shot);
    kit::detached(BulkIdGenerationPage::generateAll(page), "test");
    spinUntil([page] { return page->done() >= 2; }, 20000);
    ASSERT_TRUE(page->isBusy());
    takeScreenShot(*routed.window(), "bulk_id/running", shot);
    // The run is stopped and waited for before the next shot opens another page, so no detached
    // run carries on behind it.
    page->cancel();
    spinUntil([page] { return !page->isBusy(); }, 20000);
  });
}

}  // namespace
