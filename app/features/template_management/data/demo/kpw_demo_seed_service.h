#pragma once

#include "kit/provider.h"

#include <QCoroTask>
#include <QString>

class SchoolFirestoreService;
class TemplateFirestoreService;
class TemplateStorageService;
namespace cloud {
class Firestore;
}

// What one seed run did: the starter templates it created and the demo donation's receipt number.
struct KpwDemoSeedResult {
  int templatesInstalled = 0;
  QString receiptNumber;
};

// Writes the demonstration organisation into the cloud: its school and NGO records, the built-in
// branding images, the starter templates, one student and one donation. Every run writes the same
// documents and files again, so it can be repeated.
class KpwDemoSeedService {
 public:
  KpwDemoSeedService(SchoolFirestoreService& schools, TemplateFirestoreService& templates,
                     TemplateStorageService& storage, cloud::Firestore& db)
      : m_schools(schools), m_templates(templates), m_storage(storage), m_db(db) {}

  // Only a signed-in super administrator (the school store creates and wholly updates schools for no
  // one else): anyone else gets StateError "Super Admin only" and nothing is written. A failed record
  // write stops the run with its error (what was written stays); images that fail are left out.
  QCoro::Task<KpwDemoSeedResult> seedAll(QString uid);

  // Uploads the built-in images and merges the addresses of those that uploaded, and only those, into
  // the school's branding document, so an image an administrator put under another key stays. Gives
  // the number uploaded; with none the document is not touched.
  QCoro::Task<int> uploadBuiltInBranding(QString schoolId);

 private:
  SchoolFirestoreService& m_schools;
  TemplateFirestoreService& m_templates;
  TemplateStorageService& m_storage;
  cloud::Firestore& m_db;
};

extern const kit::Provider<KpwDemoSeedService> kpwDemoSeedServiceProvider;
