#pragma once

// The cash book on the app test device: a signed-in principal of school "s1", entries put straight
// into the cloud, the share sheet recorded, and the exported files read back.
#include "core/export/xlsx_reader.h"
#include "core/pdf/pdf_font_service.h"
#include "features/accounts_finance/data/accounts_firestore_service.h"
#include "features/accounts_finance/domain/account_entry.h"

#include "support/app_test_device.h"
#include "support/report_files.h"
#include "support/window_util.h"

#include <QProcess>

#include <memory>

namespace accounts_test {

using namespace lumora::test;

// A written balance sheet read back, with its page as pdfinfo reports it.
struct AccountsPdf : ReadBackPdf {
  explicit AccountsPdf(const QString& path) : ReadBackPdf(path), path(path) {}
  // pdfinfo's "Page size:" line, e.g. "595.276 x 841.89 pts (A4)".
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
};

class AccountsTest : public AppTestDevice {
 protected:
  void SetUp() override {
    AppTestDevice::SetUp();
    QCoro::waitFor(PdfFontService::ensureLoaded());
    share = std::make_shared<RecordingShareTarget>();
    ErpExportService::setShareTarget(share);
  }
  void TearDown() override {
    ErpExportService::setShareTarget(nullptr);
    AppTestDevice::TearDown();
  }

  void signIn(const QString& role = "principal", const QString& school = "s1",
              const QString& email = "asha@s1.in") {
    signInAccount(email, role, school);
  }

  // An entry of the cash book as another device would have saved it.
  static AccountEntry entryOf(AccountEntryType type, double amount, kit::LocalDateTime date,
                              const QString& category = "Fees / शुल्क", const QString& description = {}) {
    return AccountEntry{.schoolId = "s1",
                        .type = type,
                        .category = category,
                        .description = description,
                        .amount = amount,
                        .entryDate = date};
  }
  void putEntry(const QString& id, const AccountEntry& entry) { putDocument(id, entry.toFirestore()); }
  void putDocument(const QString& id, const cloud::Map& data) {
    await(cloudApp->serverFirestore().doc("schools/s1/account_entries/" + id).set(data));
  }
  cloud::Map storedEntry(const QString& id) {
    return await(cloudApp->serverFirestore().doc("schools/s1/account_entries/" + id).get()).data();
  }
  int storedCount() {
    return await(cloudApp->serverFirestore().collection("schools/s1/account_entries").get()).size();
  }

  AccountsFirestoreService& accounts() { return container->read(accountsFirestoreServiceProvider); }

  // The path of the last file shared with `text`.
  QString sharedPath(const QString& text) const {
    for (qsizetype i = share->shared.size() - 1; i >= 0; --i) {
      if (share->shared[i].endsWith("|" + text)) return share->shared[i].section(u'|', 0, 0);
    }
    return {};
  }

  std::shared_ptr<RecordingShareTarget> share;
};

}  // namespace accounts_test
