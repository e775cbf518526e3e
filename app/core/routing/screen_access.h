#pragma once

#include "core/routing/role_set.h"

#include <QString>

#include <vector>

// What the access rules know of one declared screen. The defaults are the open screen: every role,
// no school needed, not public, not a home.
struct ScreenAccess {
  // The school roles the guard admits. Super and NGO administrators are admitted everywhere (the
  // school-selection and super-administrator steps limit them instead), and nobody but those two
  // opens a location of the console, whatever its screens say.
  RoleSet roles = RoleSet::all();
  // The permission key a school role needs besides being admitted, here and at every location whose
  // path starts with this one (see permissionFor); none: the role decides alone. Administrators are
  // not asked.
  QString permission{};
  // Shown without a session.
  bool isPublic = false;
  // An administrator must choose a school before it opens.
  bool needsSchool = false;
  // The school's own day-to-day work: a super administrator oversees it but is sent to the console.
  bool schoolOperation = false;
  // ... and so is every location below the path.
  bool schoolOperationBelow = false;
  // The roles that land here after sign-in (one home per role).
  RoleSet homeOf = RoleSet::none();
  // A home location although no role lands on it: back requests are not intercepted there.
  bool homeRoute = false;
};

struct ScreenAccessRow {
  QString path;  // a pattern: a segment ":id" stands for any one segment
  ScreenAccess access;
};

// The access rows of every declared screen, built or not yet, for the route guard and the rules
// next to it. The composition root hands the source in when the library loads.
class ScreenAccessTable {
 public:
  using Source = std::vector<ScreenAccessRow> (*)();
  static void setSource(Source source);

  static const std::vector<ScreenAccessRow>& rows();
  // The row declared for `path` (compared as written, case-sensitive): a literal path before a
  // pattern; none when no declaration names it.
  static const ScreenAccess* find(const QString& path);
  // The permission key a school role needs to open `path`: that of the longest declared path, among
  // the screens that declare a key, that `path` starts with as text ("/attendance_register" and
  // "/hostel/rooms" are asked for those of "/attendance" and "/hostel"); empty when none.
  static QString permissionFor(const QString& path);
  // Whether `path` matches the pattern `pattern` segment by segment.
  static bool matches(const QString& pattern, const QString& path);
};
