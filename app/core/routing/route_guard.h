#pragma once

#include "core/auth/domain/auth_phase.h"
#include "core/auth/domain/user_role.h"

#include <QString>

#include <optional>

// The device's selected school as the guard sees it: still loading, none, or chosen.
// A failed load counts as none.
struct SelectedSchoolState {
  static SelectedSchoolState loading() { return {true, std::nullopt}; }
  static SelectedSchoolState none() { return {false, std::nullopt}; }
  // An empty id is no school.
  static SelectedSchoolState selected(const QString& id) {
    return {false, id.isEmpty() ? std::nullopt : std::optional<QString>(id)};
  }

  bool isLoading = false;
  std::optional<QString> schoolId;
};

// Decides for every location whether the current user may see it and where to go instead.
// Pure functions of their arguments: the router asks on every navigation and again when the
// session or the selected school changes; the drawer asks canOpen.
class RouteGuard {
 public:
  // Where a signed-in user whose login still has its temporary password is held.
  static constexpr const char* kSetPasswordPath = "/set_password";

  // The location to show instead of `location`, or none to let the navigation proceed.
  // `role` is the signed-in user's role; none when the session holds no user. `mustChangePassword` is
  // the signed-in user's flag: while it is set, every location leads to the password page.
  static std::optional<QString> redirect(AuthPhase phase, std::optional<UserRole> role,
                                         const SelectedSchoolState& school, const QString& location,
                                         bool mustChangePassword = false);
  // Whether a user of `role` may open `location`; the school selection is not considered.
  static bool canOpen(UserRole role, const QString& location);
  // Where the role lands after sign-in and when it opens what it may not see.
  static QString homeFor(UserRole role);
  // Exact membership of the locations shown without a session.
  static bool isPublicPath(const QString& path);

 private:
  static std::optional<QString> _passwordStep(UserRole role, const std::optional<QString>& path,
                                              bool mustChangePassword);
  static bool _canAccess(UserRole role, const QString& path);
  static bool _roleCanAccess(UserRole role, const QString& path);
};
