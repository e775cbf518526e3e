#pragma once

#include "core/auth/domain/app_user.h"

#include "cloud/document_rules.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace cloud {
class CloudApp;
}

// What one rule sees: the caller as their claims make them, the ids of the path, the document as
// stored (`resource`) and, for a write, as the write leaves it (`request`).
struct RuleContext {
  AppUser caller;
  bool signedIn = false;
  QStringList permissions;       // the caller's permission keys
  QStringList linkedStudentIds;  // a parent's children, a student's own record
  QMap<QString, QString> ids;
  std::optional<cloud::Map> resource;
  std::optional<cloud::Map> request;
  // A list asked for the collection itself, before any document: conditions on a document hold here.
  bool collectionLevel = false;
  const cloud::DocumentChange* change = nullptr;
  const std::vector<cloud::DocumentChange>* commit = nullptr;
  // Another stored document, as a rule may read one (the school of a path, for instance).
  std::function<std::optional<cloud::Map>(const QString& path)> lookup;
};

// One condition, in two forms that say the same: here, and in the deployed rules language.
struct RuleCondition {
  QString rules;
  std::function<bool(const RuleContext&)> holds;
  // The refusal's own text where the condition can name what is wrong (none: the generic text).
  std::function<std::optional<QString>(const RuleContext&)> why = {};
};

// Who may get, list, create, update and delete the documents at one path pattern, where `{name}`
// segments are ids (`schools/{schoolId}/students/{studentId}`).
struct CollectionRule {
  QString path;
  QString why;
  RuleCondition get, list, create, update, remove;
};

// Who may read and write (upload, replace or delete) the stored files at one path pattern; the last
// segment is the file name.
struct StorageRule {
  QString path;
  QString why;
  RuleCondition read, write;
};

// The one table of every collection, subcollection and stored file the program uses.
class CloudRuleTable {
 public:
  static const std::vector<CollectionRule>& documents();
  static const std::vector<StorageRule>& storage();
  // Every collection name the table rules, at any depth, and every folder name of a stored file.
  static QStringList collectionNames();
  static QStringList storageFolderNames();

  // The caller as the rules see them (signed out: no claims), with the master addresses as super
  // administrators.
  static RuleContext contextFor(const cloud::WriteCaller& caller, const QStringList& masterEmails);

  // The refusal of one read, write or storage call, or none when the table allows it. A path no row
  // matches is refused.
  static std::optional<QString> readRefusal(RuleContext ctx, cloud::ReadKind kind, const QString& path,
                                            const std::optional<cloud::Map>& document);
  static std::optional<QString> writeRefusal(RuleContext ctx, const cloud::DocumentChange& change,
                                             const std::vector<cloud::DocumentChange>& commit);
  static std::optional<QString> storageRefusal(RuleContext ctx, cloud::StorageAccess access, const QString& path);

  // The deployed project's rules files, made from the table.
  static QString documentRulesFile();
  static QString storageRulesFile();
};

// Binds the embedded cloud's client calls (documents and storage) to the table; the server's own
// client `serverFirestore()` stays unbound.
void registerCloudRules(cloud::CloudApp& app);
