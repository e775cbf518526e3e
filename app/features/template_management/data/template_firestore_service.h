#pragma once

#include "core/admin/domain/admin_access.h"
#include "features/template_management/domain/document_template.h"
#include "features/template_management/domain/school_branding_assets.h"
#include "kit/provider.h"
#include "kit/stream.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <optional>

namespace cloud {
class Firestore;
}

// One delivery of a school's branding images, or why the document could not be read.
struct BrandingFeed {
  std::optional<SchoolBrandingAssets> branding;
  std::optional<QString> error;
};

// A school's document templates (schools/{schoolId}/document_templates) and the template images of its
// branding document (schools/{schoolId}/branding/assets). Every write merges, so the branding page's own
// keys in that document stay. Nothing is caught: cloud errors and documents of the wrong shape reach the
// caller. A school or template id that is not one path segment fails the call before anything is read.
class TemplateFirestoreService {
 public:
  explicit TemplateFirestoreService(cloud::Firestore& db) : m_db(db) {}

  // Every template of the school, newest "updatedAt" first, whole at every change.
  kit::BroadcastStream<AdminFeed<DocumentTemplate>> watchTemplates(const QString& schoolId) const;
  // The kind's default template, else any template of the kind in the database's order; none without one.
  QCoro::Task<std::optional<DocumentTemplate>> getDefaultTemplate(QString schoolId, DocumentTemplateType type);
  // Merges the template into its document (an empty id takes a new UUID) with "createdByUid" the given
  // uid; with setDefault, the kind's other defaults are cleared first, one after the other. Gives the
  // template as read back.
  QCoro::Task<DocumentTemplate> saveTemplate(DocumentTemplate tmpl, bool setDefault,
                                             std::optional<QString> uid = std::nullopt);
  // No other template becomes default in its place.
  QCoro::Task<> deleteTemplate(QString schoolId, QString templateId);
  // Saves the starter of every starter kind the school has no template of, as its default over the
  // kind's branding background, in the starters' order; gives the templates made.
  QCoro::Task<QList<DocumentTemplate>> installStarterTemplates(QString schoolId,
                                                              std::optional<QString> uid = std::nullopt);

  // A missing document reads as no images.
  QCoro::Task<SchoolBrandingAssets> getBranding(QString schoolId);
  kit::BroadcastStream<BrandingFeed> watchBranding(const QString& schoolId) const;
  // Merges the 18 image keys (unset ones as null) and "updatedAt" into the school's branding document.
  QCoro::Task<> saveBranding(SchoolBrandingAssets branding);

  // The kinds installStarterTemplates fills, in its order.
  static const QList<DocumentTemplateType>& starterKinds();

 private:
  QString _templatesPath(const QString& schoolId) const;
  QString _brandingPath(const QString& schoolId) const;

  cloud::Firestore& m_db;
};

extern const kit::Provider<TemplateFirestoreService> templateFirestoreServiceProvider;
