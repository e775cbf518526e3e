/*
 * Fills the cloud with one fixed demonstration school, so that the template features have
 * something to show. A run goes strictly in sequence: the rights check, the school, the NGO
 * record, the branding images, the starter templates, then one student and one donation. The
 * records come from fixed constants and carry fixed ids, and the direct writes are merges, so
 * another run lands on the same documents. An image that can't be read or uploaded is logged and
 * skipped, while any other error ends the run and leaves the earlier writes in place.
 */
#include "features/template_management/data/demo/kpw_demo_seed_service.h"

#include "core/cloud/cloud_app_provider.h"
#include "core/cloud/school_document_path.h"
#include "core/logging/app_logger.h"
#include "core/people/student_firestore_service.h"
#include "core/school_context/data/school_firestore_service.h"
#include "features/template_management/data/demo/kpw_demo_constants.h"
#include "features/template_management/data/template_firestore_service.h"
#include "features/template_management/data/template_storage_service.h"
#include "kit/async.h"

#include "cloud/firestore.h"

#include <QFile>

#include <exception>

namespace {

const QString kSeedTag = QStringLiteral("KpwDemoSeedService");

}  // namespace

const kit::Provider<KpwDemoSeedService> kpwDemoSeedServiceProvider{
    "kpwDemoSeedServiceProvider", [](kit::Ref& ref) {
      return std::make_shared<KpwDemoSeedService>(
          ref.read(schoolFirestoreServiceProvider), ref.read(templateFirestoreServiceProvider),
          ref.read(templateStorageServiceProvider), ref.read(cloudAppProvider).firestore());
    }};

QCoro::Task<KpwDemoSeedResult> KpwDemoSeedService::seedAll(QString uid) {
  m_schools.requireSuperAdmin();
  const QString id = KpwDemoConstants::schoolId;

  const School school = KpwDemoConstants::demoSchool();
  // The read decides between updating and creating, so a second run takes the update branch
  // instead of creating the school again.
  const std::optional<School> existing = co_await m_schools.getSchool(id);
  if (existing) {
    co_await m_schools.updateSchool(school);
  } else {
    co_await m_schools.createSchool(school);
  }

  // The NGO document shares its id with the school, which is how the two records are paired. The
  // time is filled in by the server, so a wrong clock on this machine doesn't matter.
  const cloud::Map ngo{
      {QStringLiteral("name"), KpwDemoConstants::nameEn},
      {QStringLiteral("nameHi"), KpwDemoConstants::nameHi},
      {QStringLiteral("registrationNumber"),
       QStringLiteral("KPW-") + KpwDemoConstants::districtCode + QStringLiteral("-2010-001")},
      {QStringLiteral("schoolId"), id},
      {QStringLiteral("website"), KpwDemoConstants::website},
      {QStringLiteral("address"), KpwDemoConstants::addressLine},
      {QStringLiteral("city"), KpwDemoConstants::district},
      {QStringLiteral("state"), QStringLiteral("Rajasthan")},
      {QStringLiteral("active"), true},
      {QStringLiteral("updatedAt"), cloud::FieldValue::serverTimestamp()},
  };
  co_await m_db.collection(QStringLiteral("ngos")).doc(id).set(ngo, cloud::SetOptions::merged());

  // The count is dropped on purpose of the flow: with no image uploaded, the templates and records
  // below are still written.
  co_await uploadBuiltInBranding(id);

  const QList<DocumentTemplate> installed = co_await m_templates.installStarterTemplates(id, uid);

  const StudentProfile student = KpwDemoConstants::demoStudent();
  co_await m_db.doc(schoolDocumentPath(id) + QStringLiteral("/students/") + student.id)
      .set(student.toFirestore(), cloud::SetOptions::merged());

  const DonationRecord donation = KpwDemoConstants::demoDonation();
  co_await m_db.collection(QStringLiteral("ngos")).doc(donation.ngoId).collection(QStringLiteral("donations"))
      .doc(donation.id)
      .set(donation.toFirestore(), cloud::SetOptions::merged());

  co_return KpwDemoSeedResult{.templatesInstalled = static_cast<int>(installed.size()),
                              .receiptNumber = KpwDemoConstants::receiptNumber};
}

QCoro::Task<int> KpwDemoSeedService::uploadBuiltInBranding(QString schoolId) {
  SchoolBrandingAssets branding{.schoolId = schoolId};
  QStringList uploadedKeys;
  for (const KpwDemoConstants::BrandingImage& image : KpwDemoConstants::brandingImages()) {
    QFile file(KpwDemoConstants::assetFolder + image.file);
    if (!file.open(QIODevice::ReadOnly)) {
      AppLogger::warning(QStringLiteral("built-in image missing: ") + image.file, kSeedTag);
      continue;
    }
    const QByteArray bytes = file.readAll();
    // Each image has its own try block, so one failed upload costs only that image and the loop
    // goes on to the next.
    try {
      const QString url = co_await m_storage.uploadBrandingAsset(image.assetKey, bytes, schoolId);
      branding = branding.copyWithUrl(image.assetKey, url);
      uploadedKeys << image.assetKey;
    } catch (...) {
      AppLogger::warning(
          image.assetKey + QStringLiteral(" not uploaded: ") + kit::describeException(std::current_exception()),
          kSeedTag);
    }
  }
  if (uploadedKeys.isEmpty()) co_return 0;
  // Only the uploaded images' fields (and the time); the rest of the document stays as it is.
  cloud::Map fields;
  // Images that did not upload have no address in `branding`. Merging a null would overwrite an
  // address already stored, so null values are dropped: with one upload out of three, the other
  // two stored fields keep their values.
  for (const auto& [key, value] : branding.toFirestore()) {
    if (!value.isNull()) fields.insert(key, value);
  }
  co_await m_db.doc(schoolDocumentPath(schoolId) + QStringLiteral("/branding/assets"))
      .set(fields, cloud::SetOptions::merged());
  co_return static_cast<int>(uploadedKeys.size());
}
