#pragma once

#include "cloud/value.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace cloud {

// Who writes, as the service knows them: the signed-in account and the claims the server set.
struct WriteCaller {
  QString uid;
  QString email;
  Map claims;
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

}  // namespace cloud
