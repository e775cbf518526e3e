/*
 * Gives payment tests a server with two schools, a clock they control and ways to look at the
 * results. A test usually signs somebody in with signInPerson(), acts through config() or
 * verification(), and then reads the outcome with stored() or storedDocs(). Those reads, like
 * put(), use the server's own store and not the signed-in person's access. Exported PDFs are
 * opened again with PayReadPdf, while PayRecordingShare stands in for the share target.
 */
#pragma once

// Payments on the app test device: a clock the test sets, school "s1" of NGO "ngo_001", accounts of
// every role that decides or pays, the server's store read back, and PDFs read back.
#include "core/audit/audit_log_service.h"
#include "core/auth/session/auth_session_notifier.h"
#include "core/export/erp_export_service.h"
#include "core/pdf/pdf_font_service.h"
#include "features/fees_management/data/fees_firestore_service.h"
#include "features/payment_config/data/payment_config_firestore_service.h"
#include "features/payment_config/data/payment_verification_service.h"
#include "kit/clock.h"

#include "cloud/embedded/server_store.h"
#include "support/app_test_device.h"

#include <poppler-qt6.h>

#include <QFile>
#include <QProcess>

#include <memory>

namespace payconf_test {

using namespace lumora::test;

// Answers that every share succeeded and keeps neither argument, so tests look at the exported
// file itself.
struct PayRecordingShare : ReportShareTarget {
  bool share(const QString&, const QString&) override { return true; }
};

// A file that cannot be opened leaves doc null; text() is then empty and pages() is 0, so the
// test's own expectation fails.
struct PayReadPdf {
  explicit PayReadPdf(const QString& file) : path(file) {
    QFile f(path);
    if (f.open(QIODevice::ReadOnly)) doc = Poppler::Document::loadFromData(f.readAll());
  }
  // Reads the first page only. A null rectangle asks Poppler for the text of the whole page, and
  // the page object belongs to the caller, hence the unique_ptr.
  QString text() const { return doc ? std::unique_ptr<Poppler::Page>(doc->page(0))->text(QRectF()) : QString(); }
  int pages() const { return doc ? doc->numPages() : 0; }
  // Runs the pdfinfo program, which must be installed. A line "Page size: 595 x 842 pts (A4)"
  // gives "595 x 842 pts (A4)". Failures come back as text in angle brackets, so they show up in
  // the failed comparison.
  QString pdfinfoPageSize() const {
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {path});
    if (!info.waitForFinished(20000)) return QStringLiteral("<pdfinfo did not finish>");
    for (const QString& line : QString::fromUtf8(info.readAllStandardOutput()).split(u'\n')) {
      if (line.startsWith(QStringLiteral("Page size:"))) return line.section(u':', 1).trimmed();
    }
    return QStringLiteral("<no page size>");
  }
  QString path;
  std::unique_ptr<Poppler::Document> doc;
};

class PaymentTest : public AppTestDevice {
 protected:
  void SetUp() override {
    // Set before the base set-up, so that anything stamped during it already carries 5 July 2025,
    // 10:00.
    fake.clock.setNowMicros(kit::LocalDateTime(2025, 7, 5, 10).toUtcMicros());
    AppTestDevice::SetUp();
    put("schools/s1", {{"name", "Govt Inter College Rampur"}, {"ngoId", "ngo_001"}});
    // A second school under another NGO, for tests that must keep tenants apart.
    put("schools/s2", {{"name", "Other School"}, {"ngoId", "ngo_002"}});
    QCoro::waitFor(PdfFontService::ensureLoaded());
    ErpExportService::setShareTarget(std::make_shared<PayRecordingShare>());
  }
  void TearDown() override {
    // The target is set through a static call and would otherwise stay in place for the next test.
    ErpExportService::setShareTarget(nullptr);
    AppTestDevice::TearDown();
  }

  // Signs an approved account in through the session (the one signed in before, out); gives its uid.
  QString signInPerson(const QString& role, const QString& school, std::optional<QString> ngo = std::nullopt) {
    if (container->read(authSessionProvider).state().user) await(container->read(authSessionProvider).signOut());
    // Role, school and NGO make up the address, with "x" when there is no NGO, so the same three
    // values lead back to the same account.
    const QString email = QStringLiteral("%1.%2.%3@pay.in").arg(role, school, ngo.value_or("x")).toLower();
    const std::optional<cloud::User> known = cloudApp->identityAdmin()->findByEmail(email);
    QString uid = known ? known->uid : QString();
    // A known account is only signed in again; its user document and claims stay as the test left
    // them.
    if (!known) {
      uid = await(cloudApp->identityAdmin()->createAccount(email, "secret1"));
      cloud::Map doc{{"name", role + " " + school}, {"email", email}, {"role", role}, {"status", "approved"},
                     {"schoolId", school}};
      if (ngo) doc.insert("ngoId", *ngo);
      put("users/" + uid, doc);
      cloudApp->identityAdmin()->setCustomClaims(uid, claimsForProfile(doc));
    }
    // signIn() gives nullopt when it succeeds. EXPECT is used because ASSERT cannot return from a
    // function that gives a value.
    EXPECT_EQ(await(container->read(authSessionProvider).signIn(email, "secret1")), std::nullopt);
    return uid;
  }

  void put(const QString& path, const cloud::Map& data) { await(cloudApp->serverFirestore().doc(path).set(data)); }
  // A missing document is nullopt, which keeps it apart from one that exists with no fields.
  std::optional<cloud::Map> stored(const QString& path) {
    const cloud::DocumentSnapshot doc = await(cloudApp->serverFirestore().doc(path).get());
    return doc.exists() ? std::optional<cloud::Map>(doc.data()) : std::nullopt;
  }
  QList<cloud::DocumentSnapshot> storedDocs(const QString& collection) {
    QList<cloud::DocumentSnapshot> out;
    const cloud::QuerySnapshot snap = await(cloudApp->serverFirestore().collection(collection).get());
    for (const cloud::DocumentSnapshot& d : snap.docs()) out << d;
    return out;
  }
  // The clock counts in microseconds, so 1,500 ms is passed on as 1,500,000.
  void setNowMs(qint64 ms) { fake.clock.setNowMicros(ms * 1000); }

  PaymentConfigFirestoreService& config() { return container->read(paymentConfigFirestoreServiceProvider); }
  PaymentVerificationService& verification() { return container->read(paymentVerificationServiceProvider); }

  // A member, so the fake clock exists before SetUp sets its time.
  kit::ScopedFakeClock fake;
};

}  // namespace payconf_test
