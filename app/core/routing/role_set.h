#pragma once

#include "core/auth/domain/user_role.h"

#include <initializer_list>

// A set of roles, for screen declarations: `RoleSet::of({UserRole::principal, UserRole::teacher})`.
class RoleSet {
 public:
  constexpr RoleSet() = default;

  static constexpr RoleSet all() { return RoleSet((1u << 8) - 1); }
  static constexpr RoleSet none() { return RoleSet(0); }
  static constexpr RoleSet of(std::initializer_list<UserRole> roles) {
    unsigned bits = 0;
    for (UserRole role : roles) bits |= bit(role);
    return RoleSet(bits);
  }
  // The roles for which `test` holds, so that a rule kept with the role (e.g. who may send
  // messages) stays the one place that says it.
  static RoleSet where(bool (*test)(UserRole)) {
    RoleSet set;
    for (UserRole role : UserRoleX::values()) {
      if (test(role)) set.m_bits |= bit(role);
    }
    return set;
  }

  constexpr bool contains(UserRole role) const { return (m_bits & bit(role)) != 0; }
  constexpr bool isEmpty() const { return m_bits == 0; }
  constexpr bool operator==(const RoleSet&) const = default;

 private:
  constexpr explicit RoleSet(unsigned bits) : m_bits(bits) {}
  static constexpr unsigned bit(UserRole role) { return 1u << static_cast<unsigned>(role); }

  unsigned m_bits = 0;
};
