/*
 * Maps each permission action to its key name and its two labels. The three text accessors use the
 * enum value as an index into kActions, so the rows must follow the enum's order.
 */
#include "core/auth/domain/permission_action.h"

#include <array>

namespace {

struct ActionTexts {
  const char* name;
  const char* labelEn;
  const char* labelHi;
};

// The key names drop the underscore that delete_ and export_ carry as C++ identifiers. Renaming
// one changes the keys that permissionKey builds.
constexpr std::array<ActionTexts, 7> kActions{{
    {"view", "View", "देखें"},
    {"create", "Create", "बनाएं"},
    {"edit", "Edit", "संपादित"},
    {"delete", "Delete", "हटाएं"},
    {"approve", "Approve", "स्वीकृत"},
    {"export", "Export", "निर्यात"},
    {"print", "Print", "प्रिंट"},
}};

}  // namespace

// Listed by hand, so a new action must be added here as well as to kActions.
const QList<PermissionAction>& PermissionActionX::values() {
  static const QList<PermissionAction> all{
      PermissionAction::view,    PermissionAction::create,  PermissionAction::edit, PermissionAction::delete_,
      PermissionAction::approve, PermissionAction::export_, PermissionAction::print};
  return all;
}

QString PermissionActionX::name(PermissionAction action) {
  return QString::fromLatin1(kActions.at(static_cast<size_t>(action)).name);
}

QString PermissionActionX::labelEn(PermissionAction action) {
  return QString::fromLatin1(kActions.at(static_cast<size_t>(action)).labelEn);
}

QString PermissionActionX::labelHi(PermissionAction action) {
  return QString::fromUtf8(kActions.at(static_cast<size_t>(action)).labelHi);
}
