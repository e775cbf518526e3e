#pragma once

#include "core/auth/domain/app_user.h"

#include "cloud/document_rules.h"

// The write rules of the "users" and "schools" documents, as a cloud project's rules hold them: a
// user writes in their own profile only what the profile page lets them edit, administrators change
// only the accounts they may manage, and a school is created or changed only by a super administrator
// or, for the fields of its edit page, by its own principal. Every other document is left to the
// services that write it.
std::optional<QString> embeddedWriteRefusal(const AppUser& caller, const cloud::DocumentChange& change,
                                            const std::vector<cloud::DocumentChange>& commit);

// The writer as the rules see them: the account's server-set claims (a master e-mail counts as a
// super administrator); an account without a role claim is a self-registered public user.
AppUser callerFromClaims(const QString& uid, const QString& email, const cloud::Map& claims,
                         const QStringList& masterEmails);
