// Finished documents: the standard documents made from a school's templates (or none without one),
// their files in the documents folder, the share sheet, a new e-mail through a replaced mail program,
// the print dialog, and ID cards in bulk with their archive.
#include "features/template_management/data/bulk_document_generator.h"
#include "features/template_management/data/document_output_service.h"
#include "features/template_management/data/dynamic_document_service.h"
#include "features/template_management/data/dynamic_pdf_generator.h"
#include "features/template_management/data/template_firestore_service.h"

#include "app/core/pdf/pdf_test_util.h"
#include "kit/paths.h"
#include "kit/process_runner.h"
#include "kit/zip_reader.h"
#include "support/app_test_device.h"
#include "support/fake_printing.h"
#include "support/recording_share_target.h"
#include "support/test_util.h"

#include <gtest/gtest.h>

#include <poppler-qt6.h>

#include <QDir>
#include <QFile>

#include <deque>

namespace {

using lumora::test::await;
using T = DocumentTemplateType;

// Text of a one-page PDF as poppler extracts it, with runs of white space collapsed to one space.
// A PDF that does not load or has another number of pages gives a marker, so a failed comparison
// shows what went wrong.
QString pdfText(const QByteArray& pdf) {
  const std::unique_ptr<Poppler::Document> doc = Poppler::Document::loadFromData(pdf);
  if (!doc || doc->numPages() != 1) return QStringLiteral("<no page>");
  return doc->page(0)->text(QRectF()).simplified();
}

// The marker tells a file that cannot be opened from one that is empty.
QByteArray fileBytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<no file>");
}

// Positions and sizes are fractions of the page: the box starts 5% in, is 90% wide and 5% high.
// Callers step y by 0.1, so boxes never overlap and the text is extracted from top to bottom.
TemplateField textField(const QString& tag, double y, const std::optional<QString>& staticText = std::nullopt) {
  TemplateField f;
  f.id = tag;
  f.mergeTag = tag;
  f.staticText = staticText;
  f.x = 0.05;
  f.y = y;
  f.width = 0.9;
  f.height = 0.05;
  return f;
}

// Answers every run with the scripted exit code, or fails to start the program; records each run.
class FakeMailRunner : public kit::ProcessRunner {
 public:
  QCoro::Task<kit::ProcessOutput> run(QString program, QStringList arguments,
                                      std::chrono::milliseconds) override {
    // Recorded before the check below, so a start that fails is on record too.
    runs << QStringList{program} + arguments;
    // Thrown inside the coroutine, the error reaches the caller when it awaits the task, not at
    // the call itself.
    if (!installed) throw kit::ProcessError(program + " did not start: No such file or directory");
    co_return kit::ProcessOutput{exitCode, {}, {}};
  }
  bool installed = true;
  int exitCode = 0;
  QList<QStringList> runs;
};

// Gives the tests an embedded cloud, the PDF fonts and a share target that records instead of
// opening a share sheet. Tests act as a user, put templates in the cloud and then ask the services
// for documents.
class DocumentOutputTest : public lumora::test::AppTestDevice {
 protected:
  void SetUp() override {
    AppTestDevice::SetUp();
    loadPdfFonts();
    share = std::make_shared<lumora::test::RecordingShareTarget>();
    // The target is a static setting of the export service and would outlive this test, which is
    // why TearDown clears it.
    ErpExportService::setShareTarget(share);
  }
  void TearDown() override {
    ErpExportService::setShareTarget(nullptr);
    AppTestDevice::TearDown();
  }

  DynamicDocumentService& documents() { return read(dynamicDocumentServiceProvider); }

  // Writes a template straight to school s1 on the server side. The id appears in the path alone
  // because toFirestore() leaves it out. The write is awaited, so a document generated next finds
  // the template.
  void putTemplate(const QString& id, T type, QList<TemplateField> fields, bool isDefault = false) {
    DocumentTemplate t;
    t.schoolId = "s1";
    t.type = type;
    t.fields = std::move(fields);
    t.isDefault = isDefault;
    await(cloudApp->serverFirestore().doc("schools/s1/document_templates/" + id).set(t.toFirestore()));
  }
  static QString documentsFile(const QString& name) { return QDir(kit::documentsFolder()).filePath(name); }

  static School school() {
    School s;
    s.id = "s1";
    s.name = "Govt Inter College Rampur";
    return s;
  }
  // The month holds a slash, which must not reach the file name: "6/2026" becomes "6_2026". No
  // designation is set, so the slip test sees the fallback for it.
  static SalarySlip slip() {
    SalarySlip s;
    s.id = "slip1";
    s.schoolId = "s1";
    s.staffId = "t1";
    s.staffName = "Sunita Devi";
    s.monthYear = "6/2026";
    s.netPay = 40200;
    return s;
  }
  // The values probe formatting: 2500.6 has to print as 2501, and half past eleven at night has to
  // keep its own day, 2026-04-05. Neither Razorpay id is set, so the transaction starts out empty.
  static DonationRecord donation() {
    DonationRecord d;
    d.receiptNumber = "DON-2026-000123";
    d.donorName = "Kavita Rao";
    d.amount = 2500.6;
    d.paymentMethod = PaymentMethod::netBanking;
    d.category = DonationCategory::smartClassroom;
    d.donatedAt = kit::LocalDateTime(2026, 4, 5, 23, 30);
    return d;
  }
  // The code serves as record id and as ID code; the ID code is what names the pupil's files.
  static StudentProfile student(const QString& code, const QString& name) {
    StudentProfile s;
    s.id = code;
    s.schoolId = "s1";
    s.studentIdCode = code;
    s.name = name;
    return s;
  }

  std::shared_ptr<lumora::test::RecordingShareTarget> share;
};

TEST_F(DocumentOutputTest, SavedNamesKeepEveryScriptsLettersAndStayInTheDocumentsFolder) {
  // The slash and the space each become an underscore, while the Devanagari letter stays. If such
  // letters were replaced as well, this name and the next one would fall together and one pupil's
  // file would overwrite the other's.
  const QString hindi = await(DocumentOutputService::saveLocal("one", "tc_STU/01 अ.pdf"));
  EXPECT_EQ(hindi, documentsFile("tc_STU_01_अ.pdf"));
  EXPECT_EQ(fileBytes(hindi), "one");
  // Another Devanagari letter is another file, and the same name is replaced.
  EXPECT_EQ(await(DocumentOutputService::saveLocal("two", "tc_STU/01 आ.pdf")), documentsFile("tc_STU_01_आ.pdf"));
  EXPECT_EQ(await(DocumentOutputService::saveLocal("three", "tc_STU/01 अ.pdf")), hindi);
  EXPECT_EQ(fileBytes(hindi), "three");
  // Names that are empty, mean a folder, climb out of it or hold a backslash. What they are turned
  // into is left open here; the file must merely land in the documents folder with its content.
  for (const char* name : {"", ".", "..", "../../escape.pdf", "a\\b.pdf"}) {
    const QString path = await(DocumentOutputService::saveLocal("x", QString::fromUtf8(name)));
    // absolutePath() is the folder that holds the file, so equality also rules out a subfolder.
    EXPECT_EQ(QFileInfo(path).absolutePath(), QDir(kit::documentsFolder()).absolutePath()) << name;
    EXPECT_EQ(fileBytes(path), "x") << name;
  }
}

TEST_F(DocumentOutputTest, ASalarySlipComesFromTheSchoolsOnlyTemplateOrNotAtAll) {
  actAs("principal", "s1");
  // Without a template the result is nullopt rather than an error, and the next check makes sure
  // that no file was left behind.
  EXPECT_EQ(await(documents().generateSalarySlipFile(school(), "s1", slip())), std::nullopt);
  EXPECT_FALSE(QFile::exists(documentsFile("salary_t1_6_2026.pdf")));

  // Stored without the default flag, yet used, because it is the school's one template of this
  // type.
  putTemplate("own", T::salarySlip, {textField("{{employee_name}}", 0.1), textField("{{designation}}", 0.2)});
  const std::optional<QString> path = await(documents().generateSalarySlipFile(school(), "s1", slip()));
  ASSERT_TRUE(path);
  EXPECT_EQ(*path, documentsFile("salary_t1_6_2026.pdf"));
  const QString text = pdfText(fileBytes(*path));
  EXPECT_TRUE(text.contains("Sunita Devi")) << text.toStdString();
  // The slip has no designation, so the tag prints "Staff" instead of staying blank.
  EXPECT_TRUE(text.contains("Staff")) << text.toStdString();
}

TEST_F(DocumentOutputTest, ATransferCertificateIsNamedByTheIdCode) {
  actAs("principal", "s1");
  // The slash in the code must not open a subfolder: "STU/01" gives tc_STU_01.pdf.
  const StudentProfile pupil = student("STU/01", "Aarav Sharma");
  EXPECT_EQ(await(documents().generateTransferCertificateFile(std::nullopt, school(), "s1", pupil)),
            std::nullopt);
  putTemplate("tc", T::transferCertificate, {textField("{{student_name}}", 0.1)}, true);
  const std::optional<QString> path =
      await(documents().generateTransferCertificateFile(QString("Moved"), school(), "s1", pupil));
  ASSERT_TRUE(path);
  EXPECT_EQ(*path, documentsFile("tc_STU_01.pdf"));
  EXPECT_TRUE(pdfText(fileBytes(*path)).contains("Aarav Sharma"));
}

TEST_F(DocumentOutputTest, ADonationDocumentPrintsWholeRupeesAndItsNgosName) {
  actAs("ngoAdmin", "s1", "ngo@trust.in");
  EXPECT_EQ(await(documents().generateDonationDocument(false, donation(), "s1")), std::nullopt);
  // One field per tag under test. The labels are static text printed directly before the value, so
  // an empty value still shows its label, as in "Txn:" and "UPI:".
  putTemplate("receipt", T::donationReceipt,
              {textField("{{donation_amount}}", 0.1, QString("Amount:")),
               textField("{{transaction_id}}", 0.2, QString("Txn:")), textField("{{ngo_name}}", 0.3),
               textField("{{payment_mode}}", 0.4), textField("{{purpose}}", 0.5), textField("{{date}}", 0.6),
               textField("{{upi_id}}", 0.7, QString("UPI:"))});
  // Makes the receipt anew on each call, so a change to the NGO record or the donation shows in
  // the next text.
  const auto textOf = [this](const DonationRecord& d) {
    const std::optional<QByteArray> pdf = await(documents().generateDonationDocument(false, d, "s1"));
    return pdf ? pdfText(*pdf) : QStringLiteral("<none>");
  };

  // No NGO document: the fixed name.
  EXPECT_EQ(textOf(donation()), "Amount:2501 Txn: Veltaro Foundation Net Banking Smart Classroom 2026-04-05 UPI:");

  // An NGO document that exists but lacks a name still prints the fixed name.
  await(cloudApp->serverFirestore().doc("ngos/ngo_001").set({{"city", "Pune"}}));
  EXPECT_TRUE(textOf(donation()).contains("Veltaro Foundation"));
  await(cloudApp->serverFirestore().doc("ngos/ngo_001").set({{"name", "Asha Trust"}}));
  DonationRecord paid = donation();
  // With an order id and no payment id the order id is printed. Once the payment id is set below,
  // it takes precedence.
  paid.razorpayOrderId = "order_9";
  EXPECT_EQ(textOf(paid), "Amount:2501 Txn:order_9 Asha Trust Net Banking Smart Classroom 2026-04-05 UPI:");
  paid.razorpayPaymentId = "pay_7";
  EXPECT_TRUE(textOf(paid).contains("Txn:pay_7"));

  // The certificate is the other kind: none until the school has one.
  EXPECT_EQ(await(documents().generateDonationFile(true, paid, "s1")), std::nullopt);
  // The file is named by the receipt number, with "receipt_" in front.
  const std::optional<QString> receipt = await(documents().generateDonationFile(false, paid, "s1"));
  ASSERT_TRUE(receipt);
  EXPECT_EQ(*receipt, documentsFile("receipt_DON-2026-000123.pdf"));
}

TEST_F(DocumentOutputTest, IdCardsAreMadeInOrderWithProgressAndAFailureEndsTheRun) {
  DynamicPdfGenerator& generator = read(dynamicPdfGeneratorProvider);
  DocumentTemplate card;
  card.type = T::studentIdCardFront;
  card.fields = {textField("{{student_name}}", 0.1)};
  QStringList progress;
  // Keeps the callback's arguments as one string per call, such as "1/3 Asha", so that order,
  // counts and names are compared together.
  const auto record = [&progress](int done, int total, const QString& name) {
    progress << QString("%1/%2 %3").arg(done).arg(total).arg(name);
  };
  const QList<StudentProfile> students{student("A1", "Asha"), student("B2", "Bina"), student("C3", "Chandu")};
  const QList<BulkDocumentGenerator::NamedPdf> cards =
      await(BulkDocumentGenerator::generateStudentIdCards(generator, {}, record, school(), students, card));
  EXPECT_EQ(progress, (QStringList{"1/3 Asha", "2/3 Bina", "3/3 Chandu"}));
  ASSERT_EQ(cards.size(), 3);
  // Cards come back in the order of the students, as pairs of PDF bytes and a file name built from
  // the ID code.
  EXPECT_EQ(cards[1].second, "B2.pdf");
  EXPECT_TRUE(pdfText(cards[1].first).contains("Bina"));

  progress.clear();
  // No students means an empty list and no progress call, not an error.
  EXPECT_TRUE(await(BulkDocumentGenerator::generateStudentIdCards(generator, {}, record, school(), {}, card))
                  .isEmpty());
  EXPECT_TRUE(progress.isEmpty());

  // A barcode cannot carry Devanagari: the second card fails and no list comes back.
  TemplateField barcode = textField("{{barcode}}", 0.5);
  barcode.kind = TemplateFieldKind::barcode;
  card.fields << barcode;
  // Only the second code holds a Devanagari letter, so the first card succeeds and the run breaks
  // in the middle.
  const QList<StudentProfile> broken{student("A1", "Asha"), student("अ2", "Bina"), student("C3", "Chandu")};
  EXPECT_ANY_THROW(
      await(BulkDocumentGenerator::generateStudentIdCards(generator, {}, record, school(), broken, card)));
  // Progress is reported once a card is done: the failed second card never shows up, and neither
  // does the third.
  EXPECT_EQ(progress, QStringList{"1/3 Asha"});
}

TEST_F(DocumentOutputTest, ArchiveEntriesAreDistinctAndStayInTheArchiveRoot) {
  // No documents still give an archive that opens, with no entries.
  const kit::ZipReader empty = kit::ZipReader::openBytes(BulkDocumentGenerator::zipPdfs({}));
  EXPECT_TRUE(empty.entries().isEmpty());

  // The second "A.pdf" is renamed to "A_2.pdf". That takes the name the fourth document brings
  // along, which therefore becomes "A_2_2.pdf". The slash in "../x.pdf" turns into an underscore,
  // leaving ".._x.pdf".
  const QList<BulkDocumentGenerator::NamedPdf> pdfs{
      {"first", "A.pdf"}, {"second", "A.pdf"}, {"third", "../x.pdf"}, {"fourth", "A_2.pdf"}};
  kit::ZipReader zip = kit::ZipReader::openBytes(BulkDocumentGenerator::zipPdfs(pdfs));
  ASSERT_EQ(zip.entries().size(), 4);
  QStringList names;
  for (const kit::ZipEntry& entry : zip.entries()) {
    names << entry.name;
    // An empty string means the reader finds nothing wrong with the name.
    EXPECT_EQ(kit::zipEntryNameProblem(entry.name), "") << entry.name.toStdString();
    EXPECT_FALSE(entry.name.contains('/')) << entry.name.toStdString();
  }
  EXPECT_EQ(names, (QStringList{"A.pdf", "A_2.pdf", ".._x.pdf", "A_2_2.pdf"}));
  // Renaming must not reorder or mix up contents: entry i still holds the bytes of document i.
  for (qsizetype i = 0; i < pdfs.size(); ++i) EXPECT_EQ(zip.readAll(zip.entries()[i]), pdfs[i].first) << i;
}

TEST_F(DocumentOutputTest, EmailGoesToTheMailProgramElseToTheShareSheet) {
  const QString file = await(DocumentOutputService::saveLocal("%PDF", "slip.pdf"));
  FakeMailRunner runner;
  ShareOutcome outcome = await(DocumentOutputService::shareEmail(runner, file, "Salary Slip"));
  EXPECT_TRUE(outcome.handedOver);
  ASSERT_EQ(runner.runs.size(), 1);
  // Subject, body and path travel as separate arguments, so spaces in them need no quoting.
  EXPECT_EQ(runner.runs[0], (QStringList{"xdg-email", "--subject", "Salary Slip", "--body",
                                         "Please find attached document.", "--attach", file}));
  EXPECT_TRUE(share->shared.isEmpty());

  struct Case {
    bool installed;
    int exitCode;
  };
  // The two ways the mail program can fail: it does not start, or it starts and exits with a code
  // other than 0. Both must fall back to the share sheet.
  for (const Case c : {Case{false, 0}, Case{true, 3}}) {
    // The recorder keeps earlier shares, so it is emptied before each case.
    share->shared.clear();
    runner.installed = c.installed;
    runner.exitCode = c.exitCode;
    outcome = await(DocumentOutputService::shareEmail(runner, file, "Salary Slip"));
    EXPECT_TRUE(outcome.handedOver);
    // The share sheet has no subject of its own here: subject and body are joined by a line break
    // into one text.
    EXPECT_EQ(share->shared, QStringList{file + "|Salary Slip\nPlease find attached document."})
        << c.installed << c.exitCode;
  }
}

TEST_F(DocumentOutputTest, SharingAndPrintingHandOnTheDocumentAsItIs) {
  const QString file = await(DocumentOutputService::saveLocal("%PDF", "doc.pdf"));
  await(DocumentOutputService::sharePdf(file));
  await(DocumentOutputService::sharePdf(file, QString("Your receipt")));
  await(DocumentOutputService::shareWhatsApp(file));
  // The recorder writes path and text with a bar between them. A PDF shared without a text gets
  // "Document", and the WhatsApp way has its own fixed text.
  EXPECT_EQ(share->shared, (QStringList{file + "|Document", file + "|Your receipt",
                                        file + "|Your document from Lumora"}));

  lumora::test::FakePrinting printing;
  printing.closeAtOnce = true;
  EXPECT_TRUE(await(DocumentOutputService::printPdf(&printing, "%PDF-bytes", "TC Aarav")));
  // When the dialog reports that nothing was printed, the result is false, though the job was
  // still handed over, hence two jobs below.
  printing.printed = false;
  EXPECT_FALSE(await(DocumentOutputService::printPdf(&printing, "%PDF-bytes", "TC Aarav")));
  ASSERT_EQ(printing.jobs.size(), 2);
  EXPECT_EQ(printing.jobs[0].name, "TC Aarav");
  EXPECT_EQ(printing.jobs[0].pdf, "%PDF-bytes");
  // Without a printing backend the call throws instead of returning false, which would look like a
  // cancelled dialog.
  EXPECT_THROW(await(DocumentOutputService::printPdf(nullptr, "%PDF", "x")), std::runtime_error);
}

}  // namespace
