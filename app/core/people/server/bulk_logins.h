#pragma once

#include "cloud/value.h"

#include <QCoroTask>
#include <QString>

#include <vector>

namespace cloud {
class CloudApp;
}

// One login an import handler has checked and means to make: the record it belongs to, its address, its
// one-time password and the "users" profile to write for it.
struct PendingLogin {
  QString recordId;
  QString email;
  QString password;
  cloud::Map profile;  // carries "name"
};

// What the import handlers answer: "logins" (record id under `idKey`, email, uid and temporaryPassword of
// each login made) and "failed" (record id and error of each entry left without one).
struct BulkLoginsOutcome {
  cloud::Array logins;
  cloud::Array failed;
};

// Makes the accounts of `pending` at once, their password hashes in parallel on workers across the cores
// (the window stays responsive meanwhile; the identity's bulk progress listener hears how far they got),
// then writes each profile;
// a login whose profile cannot be written is removed again and counted as failed. `failed` holds what
// the caller's own checks already refused.
QCoro::Task<BulkLoginsOutcome> makeBulkLogins(cloud::CloudApp& app, const char* idKey, std::vector<PendingLogin> pending,
                                              cloud::Array failed);
