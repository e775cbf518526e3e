/*
 * Sets up an app device for fee tests and gives them builders for fee records, direct writes to
 * the server's store and a reader for finished PDFs. SetUp fixes the clock, stores the school,
 * waits for the PDF fonts and swaps in a recording share target, which TearDown takes out again.
 * Signing in is left to each test. Records are built in memory first and reach the store only
 * through the put helpers or the fee service, and the builders and helpers for them are tied to
 * school s1.
 */
#pragma once

// Fees on the app test device: a clock the test sets, a signed-in principal of school "s1" with its
// school record, the callables a reminder may reach (recorded), the share sheet, and PDFs read back.
#include "core/cloud/document_reader.h"
#include "core/export/erp_export_service.h"
#include "core/pdf/pdf_font_service.h"
#include "core/people/student_profile.h"
#include "features/fees_management/data/fees_firestore_service.h"
#include "kit/clock.h"

#include "support/app_test_device.h"
#include "support/recording_share_target.h"
#include "support/window_util.h"

#include <poppler-qt6.h>

#include <QFile>

#include <chrono>
#include <memory>

namespace fees_test {

using namespace lumora::test;

// A written PDF read back: page size and text.
struct FeesReadPdf {
  // A file that cannot be opened leaves the bytes empty, and a document that does not load shows
  // as zero pages; the other readers need a loaded document.
  explicit FeesReadPdf(const QString& path) {
    QFile f(path);
    if (f.open(QIODevice::ReadOnly)) bytes = f.readAll();
    doc = Poppler::Document::loadFromData(bytes);
  }
  int pages() const { return doc ? doc->numPages() : 0; }
  QSizeF pageSize() const { return std::unique_ptr<Poppler::Page>(doc->page(0))->pageSizeF(); }
  // Only the first page is read; an empty rectangle stands for the whole page.
  QString text() const { return std::unique_ptr<Poppler::Page>(doc->page(0))->text(QRectF()); }
  void picture(const QString& name) const {
    // The 110 is dots per inch each way, so an A5 page comes out about 641 by 909 pixels.
    const QImage image = std::unique_ptr<Poppler::Page>(doc->page(0))->renderToImage(110, 110);
    savePicture(QPixmap::fromImage(image), name);
  }
  QByteArray bytes;
  std::unique_ptr<Poppler::Document> doc;
};

class FeesTest : public AppTestDevice {
 protected:
  // 5 July 2025, 10:00 local time.
  static kit::LocalDateTime start() { return kit::LocalDateTime(2025, 7, 5, 10); }

  void SetUp() override {
    // The clock is set before the base SetUp, so whatever that reads as the time is already 5 July
    // 10:00.
    fake.clock.setNowMicros(start().toUtcMicros());
    AppTestDevice::SetUp();
    await(cloudApp->serverFirestore()
              .doc("schools/s1")
              .set({{"name", "Govt Inter College Rampur"}, {"codePrefix", "abc"}}));
    QCoro::waitFor(PdfFontService::ensureLoaded());
    share = std::make_shared<RecordingShareTarget>();
    ErpExportService::setShareTarget(share);
  }
  void TearDown() override {
    // The share target is set on the service class and not on an object, so it would outlast this
    // test if it were not cleared.
    ErpExportService::setShareTarget(nullptr);
    AppTestDevice::TearDown();
  }

  void signIn() { signInAccount("asha@s1.in", "principal", "s1"); }
  // This moves the clock by a step from where it stands, while setNow puts it at a given moment.
  void advance(std::chrono::microseconds by) { fake.clock.setNowMicros(fake.clock.nowMicros() + by.count()); }
  void setNow(const kit::LocalDateTime& at) { fake.clock.setNowMicros(at.toUtcMicros()); }

  static FeeStructure structure(const QString& id, double total, std::optional<QString> className,
                                std::optional<QString> studentId = std::nullopt) {
    FeeStructure s;
    s.id = id;
    s.schoolId = "s1";
    s.title = "Annual Fee";
    // The scope follows from the student: with one given the fee is studentWise, otherwise
    // classWise. With neither class nor student it stays classWise without a class, which gives no
    // dues rows but a reminder without a target class.
    s.scope = studentId ? FeeScope::studentWise : FeeScope::classWise;
    s.className = std::move(className);
    s.studentId = std::move(studentId);
    s.totalAmount = total;
    // The due date lies 30 days after start(), whatever the clock says now, so no late fee is owed
    // unless a test changes one of them.
    s.dueDate = start().addDays(30);
    return s;
  }
  void putStructure(const FeeStructure& s) {
    await(cloudApp->serverFirestore().doc("schools/s1/fee_structures/" + s.id).set(s.toFirestore()));
  }
  void putRaw(const QString& path, const cloud::Map& data) { await(cloudApp->serverFirestore().doc(path).set(data)); }
  static FeePayment payment(const QString& studentId, double amount, double lateFee = 0) {
    FeePayment p;
    p.schoolId = "s1";
    p.studentId = studentId;
    p.studentName = studentId;
    // Every payment names structure "f1", even for a student whose fee has another id; a test that
    // needs another link must set it.
    p.feeStructureId = "f1";
    p.amount = amount;
    p.lateFee = lateFee;
    // The time of payment comes from the test's clock, so set the clock before building the
    // payment.
    p.paidAt = kit::LocalDateTime::now();
    return p;
  }
  void putStudent(const QString& id, const QString& className, const QString& code) {
    StudentProfile s;
    s.id = id;
    s.schoolId = "s1";
    s.name = id;
    s.className = className;
    // A payment may carry this code in place of the document id, and the dues report credits it to
    // the same student.
    s.studentIdCode = code;
    await(cloudApp->serverFirestore().doc("schools/s1/students/" + id).set(s.toFirestore()));
  }
  QList<cloud::Map> storedPayments() {
    QList<cloud::Map> out;
    const cloud::QuerySnapshot stored = await(cloudApp->serverFirestore().collection("schools/s1/fee_payments").get());
    for (const cloud::DocumentSnapshot& d : stored.docs()) out << d.data();
    return out;
  }

  // Callables answered by the test instead of the server; each call is recorded.
  void answerCallable(const QString& name) {
    // The handler writes to this fixture's lists, and answers that one message was sent so that
    // the caller goes on as after a real delivery.
    cloudApp->functions().registerHandler(
        name, [this, name](const cloud::CallContext&, const cloud::Value& data) -> QCoro::Task<cloud::Map> {
          calls << name;
          requests << data.toMap();
          co_return cloud::Map{{"sent", 1}, {"message", "Sent"}};
        });
  }
  // Call this before sending reminders: a fee of one student goes to the direct callable, the
  // others to the parent one.
  void recordReminders() {
    answerCallable("sendParentMessage");
    answerCallable("sendDirectMessage");
  }

  FeesFirestoreService& fees() { return container->read(feesFirestoreServiceProvider); }

  // As a member, the fake clock is in place before SetUp runs and stays until after TearDown.
  kit::ScopedFakeClock fake;
  std::shared_ptr<RecordingShareTarget> share;
  // Calls and requests grow together, so the same index in both belongs to one call.
  QStringList calls;
  QList<cloud::Map> requests;
};

}  // namespace fees_test
