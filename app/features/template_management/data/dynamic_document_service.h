#pragma once

#include "core/donations/donation_record.h"
#include "core/people/salary_slip.h"
#include "core/people/student_profile.h"
#include "core/school_context/domain/school.h"
#include "features/template_management/domain/document_template.h"
#include "features/template_management/domain/school_branding_assets.h"
#include "features/template_management/domain/merge_map.h"
#include "kit/provider.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <QVariantMap>

#include <optional>

class DynamicPdfGenerator;
class TemplateFirestoreService;

namespace cloud {
class Firestore;
}

// The standard documents other parts ask for (salary slips, transfer certificates, donation receipts and
// certificates), made from the school's template of the kind: its default, else any template of the
// kind. Without one the answer is none, nothing else is read, and the caller makes its own layout. The
// "File" operations save the PDF in the documents folder (name made safe) and give its path. Errors of
// the cloud, of rendering and of writing reach the caller.
class DynamicDocumentService {
 public:
  // A donation's NGO when its record names none of its own name.
  static inline const QString kFallbackNgoName = QStringLiteral("Veltaro Foundation");

  DynamicDocumentService(TemplateFirestoreService& templates, DynamicPdfGenerator& generator,
                         cloud::Firestore& db)
      : m_templates(&templates), m_generator(&generator), m_db(&db) {}
  virtual ~DynamicDocumentService() = default;

  QCoro::Task<std::optional<QByteArray>> generateSalarySlip(School school, QString schoolId, SalarySlip slip);
  // "salary_<staff id>_<month text>.pdf".
  virtual QCoro::Task<std::optional<QString>> generateSalarySlipFile(School school, QString schoolId,
                                                                     SalarySlip slip);
  QCoro::Task<std::optional<QByteArray>> generateTransferCertificate(std::optional<QString> reason, School school,
                                                                     QString schoolId, StudentProfile student);
  // "tc_<ID code>.pdf".
  QCoro::Task<std::optional<QString>> generateTransferCertificateFile(std::optional<QString> reason,
                                                                      School school, QString schoolId,
                                                                      StudentProfile student);
  // The certificate, else the receipt, of the donation from the school's template.
  QCoro::Task<std::optional<QByteArray>> generateDonationDocument(bool isCertificate, DonationRecord donation,
                                                                  QString schoolId);
  // "certificate_<receipt number>.pdf" or "receipt_<receipt number>.pdf".
  QCoro::Task<std::optional<QString>> generateDonationFile(bool isCertificate, DonationRecord donation,
                                                           QString schoolId);

  // The plain keys a donation fills its documents with; ngoName and ngoLogo as found.
  static QVariantMap donationKeys(const DonationRecord& donation, const QString& ngoName, const QString& ngoLogo);

 protected:
  // For a replacement that makes its documents otherwise.
  DynamicDocumentService() = default;

 private:
  struct Found {
    DocumentTemplate tmpl;
    SchoolBrandingAssets branding;
  };
  // The school's template of the kind with its branding; none (and no branding read) without a template.
  QCoro::Task<std::optional<Found>> _find(QString schoolId, DocumentTemplateType type);
  QCoro::Task<QString> _ngoName(QString ngoId);
  QCoro::Task<std::optional<QString>> _saved(std::optional<QByteArray> bytes, QString fileName);

  TemplateFirestoreService* m_templates = nullptr;
  DynamicPdfGenerator* m_generator = nullptr;
  cloud::Firestore* m_db = nullptr;
};

extern const kit::Provider<DynamicDocumentService> dynamicDocumentServiceProvider;
