/*
 * Turns a salary slip, a student's leaving or a donation into a PDF based on the school's own
 * template. Each request follows one path: find the template and its branding, build the merge
 * values for that kind of document, then let the PDF generator render them. The file variants wrap
 * the byte variants and add only a name and the save step. A missing template travels through the
 * whole chain as an empty optional, whereas errors are thrown and not turned into an empty result.
 */
#include "features/template_management/data/dynamic_document_service.h"

#include "core/cloud/cloud_app_provider.h"
#include "core/cloud/document_reader.h"
#include "core/people/student_firestore_service.h"
#include "features/template_management/data/document_output_service.h"
#include "features/template_management/data/dynamic_pdf_generator.h"
#include "features/template_management/data/template_firestore_service.h"
#include "features/template_management/domain/template_tag_resolver.h"
#include "kit/money.h"

#include "cloud/cloud_app.h"
#include "cloud/firestore.h"

// The service keeps plain pointers to these three dependencies and owns none of them, so they must
// outlive it.
const kit::Provider<DynamicDocumentService> dynamicDocumentServiceProvider{
    "dynamicDocumentServiceProvider", [](kit::Ref& ref) {
      return std::make_shared<DynamicDocumentService>(ref.read(templateFirestoreServiceProvider),
                                                      ref.read(dynamicPdfGeneratorProvider),
                                                      ref.read(cloudAppProvider).firestore());
    }};

// The strings on the left are the keys handed to the tag resolver for donations, so renaming one
// here means changing whatever looks it up.
QVariantMap DynamicDocumentService::donationKeys(const DonationRecord& donation, const QString& ngoName,
                                                 const QString& ngoLogo) {
  // The payment id wins, then the order id, then an empty text. Only an absent id moves on to the
  // next choice: a payment id that is present but empty is used as it is.
  const QString transaction = donation.razorpayPaymentId.value_or(donation.razorpayOrderId.value_or(QString()));
  // The amount passes through paise to whole rupees, so it prints without decimals. The date is
  // the first ten characters of the ISO form, so "2024-03-05T10:30:00" becomes "2024-03-05". The
  // donor's address is just the city.
  return {
      {"receipt_no", donation.receiptNumber},
      {"donor_name", donation.donorName},
      {"donor_mobile", donation.donorMobile},
      {"donor_address", donation.city},
      {"donor_email", donation.donorEmail},
      {"donation_amount", QString::number(kit::wholeRupeesOf(kit::paiseOf(donation.amount)))},
      {"payment_mode", PaymentMethodX::label(donation.paymentMethod)},
      {"transaction_id", transaction},
      {"date", donation.donatedAt.toIso8601().left(10)},
      {"purpose", DonationCategoryX::label(donation.category)},
      {"ngo_name", ngoName},
      {"ngo_logo", ngoLogo},
  };
}

QCoro::Task<std::optional<DynamicDocumentService::Found>> DynamicDocumentService::_find(
    QString schoolId, DocumentTemplateType type) {
  std::optional<DocumentTemplate> tmpl = co_await m_templates->getDefaultTemplate(schoolId, type);
  if (!tmpl) co_return std::nullopt;
  SchoolBrandingAssets branding = co_await m_templates->getBranding(schoolId);
  // Both parts are moved into the result, so the caller owns them and no reference into this
  // coroutine remains.
  co_return Found{std::move(*tmpl), std::move(branding)};
}

QCoro::Task<std::optional<QString>> DynamicDocumentService::_saved(std::optional<QByteArray> bytes,
                                                                   QString fileName) {
  // An empty optional means there was no template. It is passed on without touching the disk, so
  // the caller can tell "no template" from a failed save, which throws.
  if (!bytes) co_return std::nullopt;
  co_return co_await DocumentOutputService::saveLocal(std::move(*bytes), fileName);
}

QCoro::Task<std::optional<QByteArray>> DynamicDocumentService::generateSalarySlip(School school, QString schoolId,
                                                                                  SalarySlip slip) {
  const std::optional<Found> found = co_await _find(schoolId, DocumentTemplateType::salarySlip);
  if (!found) co_return std::nullopt;
  const MergeMap merge =
      TemplateTagResolver::forSalarySlip(found->branding, std::nullopt, std::nullopt, school, slip);
  co_return co_await m_generator->generate(found->branding, merge, found->tmpl);
}

QCoro::Task<std::optional<QString>> DynamicDocumentService::generateSalarySlipFile(School school,
                                                                                   QString schoolId,
                                                                                   SalarySlip slip) {
  // Staff id and month together name the file, so making the same month's slip again replaces the
  // earlier file, while another month gets its own.
  const QString name = QStringLiteral("salary_") + slip.staffId + u'_' + slip.monthYear + QStringLiteral(".pdf");
  std::optional<QByteArray> bytes = co_await generateSalarySlip(std::move(school), schoolId, slip);
  co_return co_await _saved(std::move(bytes), name);
}

QCoro::Task<std::optional<QByteArray>> DynamicDocumentService::generateTransferCertificate(
    std::optional<QString> reason, School school, QString schoolId, StudentProfile student) {
  const std::optional<Found> found = co_await _find(schoolId, DocumentTemplateType::transferCertificate);
  if (!found) co_return std::nullopt;
  // The reason stays optional up to the resolver; this method puts no default text in its place.
  const MergeMap merge = TemplateTagResolver::forTransferCertificate(school, student, found->branding, reason);
  co_return co_await m_generator->generate(found->branding, merge, found->tmpl);
}

QCoro::Task<std::optional<QString>> DynamicDocumentService::generateTransferCertificateFile(
    std::optional<QString> reason, School school, QString schoolId, StudentProfile student) {
  // The name has to be built first, because `student` is moved into the call below and can't be
  // read afterwards.
  const QString name = QStringLiteral("tc_") + student.studentIdCode + QStringLiteral(".pdf");
  std::optional<QByteArray> bytes =
      co_await generateTransferCertificate(std::move(reason), std::move(school), schoolId, std::move(student));
  co_return co_await _saved(std::move(bytes), name);
}

QCoro::Task<QString> DynamicDocumentService::_ngoName(QString ngoId) {
  // The id is checked before it is joined into a path, where a "/" inside it would address a
  // different document.
  StudentFirestoreService::requireDocumentId(ngoId, "NGO id");
  const cloud::DocumentReference ref = m_db->doc(QStringLiteral("ngos/") + ngoId);
  const cloud::DocumentSnapshot doc = co_await ref.get();
  // A missing document and a document without a name both give the fallback name. A read that
  // fails throws instead, so a network error doesn't put the fallback name on a receipt.
  if (!doc.exists()) co_return kFallbackNgoName;
  co_return DocumentReader(doc.data()).text(QStringLiteral("name")).value_or(kFallbackNgoName);
}

QCoro::Task<std::optional<QByteArray>> DynamicDocumentService::generateDonationDocument(bool isCertificate,
                                                                                        DonationRecord donation,
                                                                                        QString schoolId) {
  const DocumentTemplateType type =
      isCertificate ? DocumentTemplateType::donationCertificate : DocumentTemplateType::donationReceipt;
  const std::optional<Found> found = co_await _find(schoolId, type);
  if (!found) co_return std::nullopt;
  // The NGO is read only once a template is known to exist. Its name comes from the NGO's own
  // document, but the logo comes from the school's branding.
  const QString ngoName = co_await _ngoName(donation.ngoId);
  const QVariantMap keys = donationKeys(donation, ngoName, found->branding.ngoLogoUrl.value_or(QString()));
  const MergeMap merge = TemplateTagResolver::forDonation(keys);
  co_return co_await m_generator->generate(found->branding, merge, found->tmpl);
}

QCoro::Task<std::optional<QString>> DynamicDocumentService::generateDonationFile(bool isCertificate,
                                                                                 DonationRecord donation,
                                                                                 QString schoolId) {
  // The prefix keeps both papers of one donation apart: receipt number "R12" gives
  // "certificate_R12.pdf" and "receipt_R12.pdf". It is built before `donation` is moved away.
  const QString name = (isCertificate ? QStringLiteral("certificate_") : QStringLiteral("receipt_")) +
                       donation.receiptNumber + QStringLiteral(".pdf");
  std::optional<QByteArray> bytes = co_await generateDonationDocument(isCertificate, std::move(donation), schoolId);
  co_return co_await _saved(std::move(bytes), name);
}
