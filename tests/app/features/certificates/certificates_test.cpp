// School certificates: the fixed layout's texts, name and page read back with poppler, a transfer
// certificate from the school's own template, and the page on the app test device (school "s1").
#include "features/certificates/data/certificate_pdf_service.h"
#include "features/certificates/presentation/certificates_page.h"

#include "core/auth/session/auth_session_notifier.h"
#include "core/theme/app_fonts.h"
#include "features/template_management/domain/document_template.h"
#include "kit/paths.h"
#include "shared/widgets/action_button.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/app_snack_bar.h"
#include "shared/widgets/text_field.h"

#include "app/core/pdf/pdf_test_util.h"
#include "support/app_test_device.h"
#include "support/recording_share_target.h"
#include "support/routed_window.h"
#include "support/screen_shots.h"
#include "support/test_util.h"

#include <gtest/gtest.h>

#include <poppler-qt6.h>

#include <QDir>
#include <QFile>
#include <QLineEdit>

namespace {

using namespace lumora::test;
using C = CertificateType;

// Every case shares one student and the issue date 5 March 2026, which the texts print as
// 5/3/2026: day first, no leading zeros. Leaving out event or reason gives the request none, which
// selects the default wording.
CertificateRequest request(C type, std::optional<QString> event = std::nullopt,
                           std::optional<QString> reason = std::nullopt) {
  return {.type = type,
          .studentName = "Asha Verma",
          .className = "Class_8",
          .rollNumber = "12",
          .event = std::move(event),
          .reason = std::move(reason),
          .issueDate = QDateTime(QDate(2026, 3, 5), QTime(10, 0))};
}

// Compares only the end of each body text, where the kinds and their optional parts differ. Merit
// and participation put the event into the sentence or fall back to a general phrase; a transfer
// certificate replaces its "has applied for" sentence with the given reason.
TEST(CertificateTextTest, EachKindSaysWhatItCertifies) {
  const struct {
    CertificateRequest request;
    QString ending;
  } cases[] = {
      {request(C::merit), "Class Class_8, for outstanding academic performance during the academic year."},
      {request(C::merit, "Science Olympiad"), "for outstanding academic performance in Science Olympiad."},
      {request(C::participation), "Class Class_8, actively participated in school activities on 5/3/2026."},
      {request(C::participation, "Annual Sports"), "actively participated in Annual Sports on 5/3/2026."},
      {request(C::transferCertificate),
       "studying in Class_8, was a bonafide student of this institution. The student has applied for Transfer "
       "Certificate. We wish the student success in future endeavours."},
      {request(C::transferCertificate, std::nullopt, "Family moved to Jaipur."),
       "institution. Family moved to Jaipur. We wish the student success in future endeavours."},
      {request(C::bonafide), "is a bonafide student of Class_8 in this school for the current academic session."},
  };
  for (const auto& c : cases) EXPECT_TRUE(CertificatePdfService::bodyText(c.request).endsWith(c.ending))
      << CertificatePdfService::bodyText(c.request).toStdString();
  // Blank input counts as no text at all, so a field holding only spaces leads to the default
  // wording; other text is trimmed.
  EXPECT_EQ(CertificateRequest::optionalText("   "), std::nullopt);
  EXPECT_EQ(CertificateRequest::optionalText("  Moved "), "Moved");
  CertificateRequest named = request(C::transferCertificate);
  named.studentName = "आशा Verma-2";
  // Each character other than an ASCII letter or digit becomes one underscore. The three code
  // units of "आशा" and the space give four, which with the separator after the type makes five in
  // a row; the hyphen before 2 becomes one more.
  EXPECT_EQ(CertificatePdfService::fileName(named), "cert_transferCertificate_____Verma_2.pdf");
}

class CertificatesTest : public AppTestDevice {
 protected:
  // The base comes first because it builds the device. Language is then fixed to English, as the
  // tests compare English texts, and the documents folder is emptied so that files from an earlier
  // test cannot satisfy or spoil a check.
  void SetUp() override {
    AppTestDevice::SetUp();
    AppFonts::ensureLoaded();
    loadPdfFonts();
    AppLocale::setHindi(false);
    share = std::make_shared<RecordingShareTarget>();
    // The share target is set on the class, not on an object, so it outlives a single test and has
    // to be taken back in TearDown.
    ErpExportService::setShareTarget(share);
    QDir(kit::documentsFolder()).removeRecursively();
  }
  void TearDown() override {
    // Pages hold a reference to the container, so the window is closed before the base class takes
    // the device down.
    routed.close();
    ErpExportService::setShareTarget(nullptr);
    AppTestDevice::TearDown();
  }
  // signIn returns the error text, so nullopt means success. A failure is recorded but does not
  // stop the calling test.
  void signInPrincipal() {
    addAccount("asha@school.in", "secret1", "principal", "s1");
    EXPECT_EQ(await(container->read(authSessionProvider).signIn("asha@school.in", "secret1")), std::nullopt);
  }
  void addSchool() {
    await(cloudApp->serverFirestore().doc("schools/s1").set(cloud::Map{{"name", "राजकीय विद्यालय Rampur"},
                                                                     {"udiseCode", "08123456789"},
                                                                     {"principalName", "Meena Sharma"}}));
  }
  // The code matters beyond display: the template path names its file after it, so "GSS-001" leads
  // to tc_GSS-001.pdf.
  void addStudent(const QString& id, const QString& name, const QString& code) {
    await(cloudApp->serverFirestore()
              .doc("schools/s1/students/" + id)
              .set(cloud::Map{{"schoolId", "s1"},
                              {"name", name},
                              {"studentIdCode", code},
                              {"className", "Class_8"},
                              {"rollNumber", "7"},
                              {"status", "approved"}}));
  }
  // Returns null if the route shows another widget, so callers assert on the result. Waits up to
  // 10 seconds for loading to end, because the student list and canGenerate are read straight
  // afterwards.
  CertificatesPage* open(QSize size = {1280, 720}) {
    QWidget* page = routed.open(
        "/certificates", [this](const kit::RouterState&) { return new CertificatesPage(*container); }, size,
        QString("s1"));
    auto* certificates = qobject_cast<CertificatesPage*>(page);
    if (certificates) spinUntil([certificates] { return !certificates->isLoading(); }, 10000);
    return certificates;
  }
  // Starts the coroutine without awaiting it and follows it through isBusy. The first wait lets
  // the work begin; without it the second could see an idle page and return before anything was
  // made. Work that is over before it is noticed costs only the 500 ms limit.
  void generate(CertificatesPage* page) {
    kit::detached(CertificatesPage::generate(page), "test");
    spinUntil([page] { return page->isBusy(); }, 500);
    spinUntil([page] { return !page->isBusy(); }, 20000);
  }
  static QString snack(const QWidget* context) {
    AppSnackBar* bar = AppSnackBar::current(context);
    return bar ? bar->text() : QString();
  }
  // A file that cannot be opened gives empty bytes, which poppler does not load, so the caller's
  // ASSERT on the document catches it.
  static QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }

  std::shared_ptr<RecordingShareTarget> share;
  RoutedWindow routed;
};

// Calls the service directly, without a page, a sign-in or stored data.
TEST_F(CertificatesTest, TheFixedLayoutIsOneA4PageWhoseDevanagariNamesReadBack) {
  School school;
  school.name = "राजकीय विद्यालय Rampur";
  school.principalName = "Meena Sharma";
  CertificateRequest r = request(C::bonafide);
  r.studentName = "आरव कुमार";
  const QString path = await(CertificatePdfService::generate(r, school));
  EXPECT_EQ(QFileInfo(path).fileName(), CertificatePdfService::fileName(r));
  const std::unique_ptr<Poppler::Document> pdf = Poppler::Document::loadFromData(fileBytes(path));
  ASSERT_TRUE(pdf);
  ASSERT_EQ(pdf->numPages(), 1);
  const QSizeF size = pdf->page(0)->pageSizeF();
  // A4 in points: 210 mm / 25.4 * 72 = 595.2756 wide and 297 mm / 25.4 * 72 = 841.8898 high.
  EXPECT_NEAR(size.width(), 595.2756, 0.001);
  EXPECT_NEAR(size.height(), 841.8898, 0.001);
  // An empty rectangle means the whole page. simplified() turns line breaks into single spaces, so
  // a phrase is found even where the layout wraps it.
  const QString text = pdf->page(0)->text(QRectF()).simplified();
  for (const QString& expected : {QString("आरव कुमार"), QString("राजकीय विद्यालय"), QString("BONAFIDE CERTIFICATE"),
                                  QString("Date: 5/3/2026"), QString("Roll No: 12"), QString("Meena Sharma")})
    EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << " in " << text.toStdString();
}

// Generates twice on the same open page, before and after the school stores a template, and tells
// the two paths apart by file name.
TEST_F(CertificatesTest, ATransferCertificateComesFromTheSchoolsTemplateElseTheFixedLayout) {
  signInPrincipal();
  addSchool();
  addStudent("st1", "Asha Verma", "GSS-001");
  CertificatesPage* page = open();
  ASSERT_TRUE(page);
  // Nothing has been chosen yet, so the page must pick a student by itself once loaded.
  ASSERT_TRUE(page->student());
  page->chooseType(C::transferCertificate);
  EXPECT_TRUE(page->reasonField()->isVisibleTo(page));
  EXPECT_FALSE(page->eventField()->isVisibleTo(page));
  // Only spaces, so the certificate must carry the default sentence checked in the PDF below.
  page->reasonField()->setText("   ");
  generate(page);
  EXPECT_EQ(snack(page), "Certificate generated");
  ASSERT_EQ(share->shared.size(), 1);
  EXPECT_EQ(share->shared[0], QDir(kit::documentsFolder()).filePath("cert_transferCertificate_Asha_Verma.pdf") +
                                  "|School Certificate");
  // The recorder keeps each share as path, a bar, then the subject; the part before the first bar
  // is the file.
  const QString fixed = share->shared[0].section('|', 0, 0);
  const std::unique_ptr<Poppler::Document> pdf = Poppler::Document::loadFromData(fileBytes(fixed));
  ASSERT_TRUE(pdf);
  EXPECT_TRUE(pdf->page(0)->text(QRectF()).simplified().contains("The student has applied for Transfer Certificate."));

  DocumentTemplate tc;
  tc.schoolId = "s1";
  tc.type = DocumentTemplateType::transferCertificate;
  tc.isDefault = true;
  await(cloudApp->serverFirestore().doc("schools/s1/document_templates/tc").set(tc.toFirestore()));
  generate(page);
  ASSERT_EQ(share->shared.size(), 2);
  // Only the path is compared here; the bar at the end makes sure that the file name stops there.
  EXPECT_TRUE(share->shared[1].startsWith(QDir(kit::documentsFolder()).filePath("tc_GSS-001.pdf") + "|"))
      << share->shared[1].toStdString();
}

// Two separate obstacles: with no student the button stays disabled, while a missing school shows
// only when generating. addSchool is left out on purpose.
TEST_F(CertificatesTest, WithoutStudentsOrWithoutASchoolNothingIsMade) {
  signInPrincipal();
  CertificatesPage* page = open();
  ASSERT_TRUE(page);
  EXPECT_TRUE(page->students().isEmpty());
  EXPECT_FALSE(page->canGenerate());
  EXPECT_FALSE(page->findChild<AppButton*>("certificateGenerate")->button()->isEnabled());
  routed.close();

  addStudent("st1", "Asha Verma", "GSS-001");
  page = open();
  ASSERT_TRUE(page);
  ASSERT_TRUE(page->canGenerate());
  generate(page);
  EXPECT_EQ(snack(page), "School profile not found.");
  EXPECT_EQ(AppSnackBar::current(page)->durationMs(), 4000);
  EXPECT_TRUE(share->shared.isEmpty());
  // SetUp emptied this folder, so an empty listing shows that the failed attempt left no file
  // behind.
  EXPECT_TRUE(QDir(kit::documentsFolder()).entryList(QDir::Files).isEmpty());
}

TEST_F(CertificatesTest, Pictures) {
  signInPrincipal();
  addSchool();
  addStudent("st1", "Asha Verma", "GSS-001");
  addStudent("st2", "आरव कुमार", "GSS-002");
  // Every shot opens a new page, so the type and the event have to be entered again each time.
  forEachScreenShot([&](const ScreenShot& shot) {
    CertificatesPage* page = open(shot.windowSize());
    ASSERT_TRUE(page);
    page->chooseType(C::merit);
    page->eventField()->setText("Science Olympiad");
    takeScreenShot(*routed.window(), "certificates/merit", shot);
  });
}

}  // namespace
