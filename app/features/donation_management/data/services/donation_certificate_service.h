#pragma once

#include "core/donations/donation_record.h"
#include "kit/provider.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <optional>

// The two documents a donor receives for a donation, a receipt and a thank-you certificate, each one
// exact A4 page in the shared PDF faces, written to the documents folder as "receipt_<receipt>.pdf" and
// "certificate_<receipt>.pdf" (replacing an earlier file of that name); and the scan-to-donate texts.
// The titles and a few labels follow the language switch when the document is made. Nothing is caught:
// a font or write failure fails the task.
class DonationCertificateService {
 public:
  enum class Kind { receipt, certificate };

  // `registrationNumber`: the NGO's, printed after its Hindi name (none printed when empty).
  explicit DonationCertificateService(QString registrationNumber = {})
      : m_registrationNumber(std::move(registrationNumber)) {}

  // The written file's path.
  QCoro::Task<QString> generateReceipt(DonationRecord donation);
  QCoro::Task<QString> generateThankYouCertificate(DonationRecord donation);

  // With a campaign, its text; else with a school, "TESSARO|donate|ngo_001|school|<id>"; else the
  // general "TESSARO|donate|ngo_001|general".
  static QString donationQrPayload(const std::optional<QString>& campaignId, const std::optional<QString>& schoolId);

  // The page's bytes (fonts loaded; any thread). `title` and `hindi` are taken as the language was when
  // the document was asked for.
  static QByteArray draw(Kind kind, const DonationRecord& donation, const QString& registrationNumber, bool hindi);
  static QString fileName(Kind kind, const DonationRecord& donation);

 private:
  QCoro::Task<QString> _generate(Kind kind, DonationRecord donation);

  QString m_registrationNumber;
};

extern const kit::Provider<DonationCertificateService> donationCertificateServiceProvider;
