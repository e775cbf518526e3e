/*
 * Reads, watches and writes a school's templates and its branding document in Firestore. The two
 * path helpers check the school id and throw on a bad one; the coroutines let that reach the
 * caller at the co_await, while the two watch methods deliver it as a feed with an error.
 * installStarterTemplates joins the others: it reads the branding once, then for each starter kind
 * runs getDefaultTemplate and, where nothing is found, TemplateStarterLayouts::build and
 * saveTemplate. Requests are awaited one after another, not wrapped in a transaction.
 */
#include "features/template_management/data/template_firestore_service.h"

#include "core/admin/services/admin_feed.h"
#include "core/cloud/cloud_app_provider.h"
#include "core/cloud/document_reader.h"
#include "core/people/student_firestore_service.h"
#include "features/template_management/data/starter/template_starter_layouts.h"

#include "cloud/cloud_app.h"
#include "cloud/firestore.h"

#include <QUuid>

#include <exception>
#include <memory>

const kit::Provider<TemplateFirestoreService> templateFirestoreServiceProvider{
    "templateFirestoreServiceProvider", [](kit::Ref& ref) {
      return std::make_shared<TemplateFirestoreService>(ref.read(cloudAppProvider).firestore());
    }};

namespace {

const QString kTypeKey = QStringLiteral("type");
const QString kDefaultKey = QStringLiteral("isDefault");

}  // namespace

// A kind listed here needs rows in the starter tables: without them applyStarter hands the blank
// template back unchanged, and installStarterTemplates would store it without fields as the kind's
// default.
const QList<DocumentTemplateType>& TemplateFirestoreService::starterKinds() {
  using T = DocumentTemplateType;
  static const QList<DocumentTemplateType> kinds{
      T::studentIdCardFront,   T::studentIdCardBack,     T::donationReceipt,       T::donationCertificate,
      T::feeReceipt,           T::appointmentLetter,     T::characterCertificate,  T::bonafideCertificate,
      T::experienceCertificate, T::transferCertificate,  T::salarySlip};
  return kinds;
}

// The check comes before the id is joined in, because a slash would change the path's depth: "s1"
// gives schools/s1/document_templates, three segments as a collection needs, while "a/b" would
// make four, the form of a document path.
QString TemplateFirestoreService::_templatesPath(const QString& schoolId) const {
  StudentFirestoreService::requireDocumentId(schoolId, "school id");
  return QStringLiteral("schools/") + schoolId + QStringLiteral("/document_templates");
}

QString TemplateFirestoreService::_brandingPath(const QString& schoolId) const {
  StudentFirestoreService::requireDocumentId(schoolId, "school id");
  return QStringLiteral("schools/") + schoolId + QStringLiteral("/branding/assets");
}

kit::BroadcastStream<AdminFeed<DocumentTemplate>> TemplateFirestoreService::watchTemplates(
    const QString& schoolId) const {
  std::optional<cloud::Query> query;
  try {
    // Firestore leaves out documents that lack the field it orders by, so a template stored
    // without "updatedAt" does not appear in this list.
    query = m_db.collection(_templatesPath(schoolId)).orderBy(QStringLiteral("updatedAt"), true);
  } catch (const std::exception& e) {
    // Nobody can be listening before this call returns, so the error is published from the
    // stream's start hook and not here, where it would reach no one.
    kit::BroadcastStream<AdminFeed<DocumentTemplate>> failed;
    const AdminFeed<DocumentTemplate> feed{{}, QString::fromUtf8(e.what())};
    auto publish = failed.sink();
    failed.setHooks([publish, feed] { publish(feed); }, {});
    return failed;
  }
  return watchAdminFeed<DocumentTemplate>(*query, [](const cloud::DocumentSnapshot& doc) {
    return std::optional<DocumentTemplate>(DocumentTemplate::fromFirestore(doc.id(), doc.data()));
  });
}

QCoro::Task<std::optional<DocumentTemplate>> TemplateFirestoreService::getDefaultTemplate(
    QString schoolId, DocumentTemplateType type) {
  const cloud::Query ofKind =
      m_db.collection(_templatesPath(schoolId)).whereEqualTo(kTypeKey, DocumentTemplateTypeX::name(type));
  const cloud::Query defaults = ofKind.whereEqualTo(kDefaultKey, true).limit(1);
  cloud::QuerySnapshot found = co_await defaults.get();
  // The second query is sent only when no template is marked as default. Where several are marked,
  // limit(1) above takes the first that Firestore gives.
  if (found.empty()) {
    const cloud::Query anyOfKind = ofKind.limit(1);
    found = co_await anyOfKind.get();
  }
  if (found.empty()) co_return std::nullopt;
  const cloud::DocumentSnapshot& doc = found.docs().front();
  co_return DocumentTemplate::fromFirestore(doc.id(), doc.data());
}

QCoro::Task<DocumentTemplate> TemplateFirestoreService::saveTemplate(DocumentTemplate tmpl, bool setDefault,
                                                                     std::optional<QString> uid) {
  const QString id = tmpl.id.isEmpty() ? QUuid::createUuid().toString(QUuid::WithoutBraces) : tmpl.id;
  StudentFirestoreService::requireDocumentId(id, "template id");
  const cloud::CollectionReference templates = m_db.collection(_templatesPath(tmpl.schoolId));
  // The old defaults are cleared before the new one is written, so a failure in between can leave
  // the kind with no default but does not add a second one; getDefaultTemplate then falls back to
  // any template of the kind. The template's own document is skipped, as the write below sets its
  // flag.
  if (setDefault) {
    const cloud::Query defaults = templates.whereEqualTo(kTypeKey, DocumentTemplateTypeX::name(tmpl.type))
                                      .whereEqualTo(kDefaultKey, true);
    const cloud::QuerySnapshot current = co_await defaults.get();
    for (const cloud::DocumentSnapshot& doc : current.docs()) {
      if (doc.id() == id) continue;
      const cloud::Map cleared{{kDefaultKey, false}};
      co_await doc.reference().update(cleared);
    }
  }
  cloud::Map data = tmpl.toFirestore();
  // Inserted after toFirestore so that these values win: the uid argument replaces the template's
  // own createdByUid, and setDefault overrides its isDefault.
  data.insert(QStringLiteral("createdByUid"), nullableText(uid));
  if (setDefault) data.insert(kDefaultKey, true);
  const cloud::DocumentReference ref = templates.doc(id);
  co_await ref.set(data, cloud::SetOptions::merged());
  const cloud::DocumentSnapshot stored = co_await ref.get();
  if (!stored.exists()) throw std::runtime_error("the saved template could not be read back");
  co_return DocumentTemplate::fromFirestore(id, stored.data());
}

QCoro::Task<> TemplateFirestoreService::deleteTemplate(QString schoolId, QString templateId) {
  // The template id is checked here and the school id inside _templatesPath, both before the
  // removal is sent.
  StudentFirestoreService::requireDocumentId(templateId, "template id");
  const cloud::DocumentReference ref = m_db.collection(_templatesPath(schoolId)).doc(templateId);
  co_await ref.remove();
}

QCoro::Task<QList<DocumentTemplate>> TemplateFirestoreService::installStarterTemplates(
    QString schoolId, std::optional<QString> uid) {
  const SchoolBrandingAssets branding = co_await getBranding(schoolId);
  QList<DocumentTemplate> created;
  for (const DocumentTemplateType kind : starterKinds()) {
    const std::optional<DocumentTemplate> existing = co_await getDefaultTemplate(schoolId, kind);
    // getDefaultTemplate also finds templates not marked as default, so a kind with any template
    // is left alone. That makes a broken-off run repeatable: if a school without templates fails
    // at the fourth kind, three are stored, and the next run makes and returns the other eight.
    if (existing) continue;
    DocumentTemplate starter =
        TemplateStarterLayouts::build(kind, schoolId, branding.backgroundUrlForType(kind), uid);
    created << co_await saveTemplate(std::move(starter), true, uid);
  }
  co_return created;
}

QCoro::Task<SchoolBrandingAssets> TemplateFirestoreService::getBranding(QString schoolId) {
  const cloud::DocumentReference ref = m_db.doc(_brandingPath(schoolId));
  const cloud::DocumentSnapshot doc = co_await ref.get();
  co_return SchoolBrandingAssets::fromFirestore(
      schoolId, doc.exists() ? std::optional<cloud::Map>(doc.data()) : std::nullopt);
}

kit::BroadcastStream<BrandingFeed> TemplateFirestoreService::watchBranding(const QString& schoolId) const {
  kit::BroadcastStream<BrandingFeed> stream;
  auto publish = stream.sink();
  std::optional<cloud::DocumentReference> ref;
  try {
    ref = m_db.doc(_brandingPath(schoolId));
  } catch (const std::exception& e) {
    const BrandingFeed feed{std::nullopt, QString::fromUtf8(e.what())};
    stream.setHooks([publish, feed] { publish(feed); }, {});
    return stream;
  }
  // Shared by both hooks, because the registration exists only once the start hook has run and the
  // stop hook must remove that same one.
  auto registration = std::make_shared<cloud::ListenerRegistration>();
  stream.setHooks(
      [ref = *ref, schoolId, registration, publish] {
        *registration = ref.snapshots(
            [schoolId, publish](const cloud::DocumentSnapshot& doc) {
              BrandingFeed feed;
              // A document of the wrong shape becomes a feed with an error instead of an exception
              // thrown into the listener's callback. Each snapshot builds its own feed, so a later
              // readable document delivers the branding without the old error.
              try {
                feed.branding = SchoolBrandingAssets::fromFirestore(
                    schoolId, doc.exists() ? std::optional<cloud::Map>(doc.data()) : std::nullopt);
              } catch (const std::exception& e) {
                feed.error = QString::fromUtf8(e.what());
              }
              publish(feed);
            },
            [publish](const cloud::CloudException& e) { publish(BrandingFeed{std::nullopt, e.message()}); });
      },
      [registration] { registration->remove(); });
  return stream;
}

QCoro::Task<> TemplateFirestoreService::saveBranding(SchoolBrandingAssets branding) {
  const cloud::DocumentReference ref = m_db.doc(_brandingPath(branding.schoolId));
  co_await ref.set(branding.toFirestore(), cloud::SetOptions::merged());
}
