#pragma once

#include "cloud/value.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace cloud {

// Who calls, as the service knows them: the signed-in account and the claims the server set. A
// signed-out caller has an empty uid and no claims.
struct WriteCaller {
  QString uid;
  QString email;
  Map claims;

  bool signedIn() const { return !uid.isEmpty(); }
};

// One document of a commit as it was before and as the commit leaves it (none: missing).
struct DocumentChange {
  QString path;
  std::optional<Map> before;
  std::optional<Map> after;
};

// A project's write rules: for one change of a commit (the whole commit given as context), the
// refusal's text, or none when the change is allowed. A refused commit writes nothing.
using DocumentWriteRules = std::function<std::optional<QString>(
    const WriteCaller& caller, const DocumentChange& change, const std::vector<DocumentChange>& commit)>;

enum class ReadKind { get, list };

// A project's read rules: a get of one document (none: missing), or one document a query returns.
// A list is also asked once with no document, for the collection itself: a collection nobody may
// list is refused before it is read. A query any of whose documents is refused returns nothing.
using DocumentReadRules = std::function<std::optional<QString>(
    const WriteCaller& caller, ReadKind kind, const QString& path, const std::optional<Map>& document)>;

// The collection a collection-group query is ruled as: "{path=**}/donations".
inline QString groupRulePath(const QString& collectionId) {
  return QStringLiteral("{path=**}/") + collectionId;
}

enum class StorageAccess { read, write, remove };

// A project's storage rules for one object path.
using StorageRules =
    std::function<std::optional<QString>(const WriteCaller& caller, StorageAccess access, const QString& path)>;

}  // namespace cloud
