/*
 * Keeps one table that ties each module to its key name, its English and Hindi labels and the
 * actions it offers. The accessors reach a row through entryOf, which uses the enum value as the
 * index, so the rows must stand in the order of the AppModule enum. permissionKey joins a module's
 * name and an action's name into one key.
 */
#include "core/auth/domain/app_module.h"

#include <array>

namespace {

using A = PermissionAction;

struct ModuleEntry {
  const char* name;
  const char* labelEn;
  const char* labelHi;
  QList<PermissionAction> actions;
};

// Built on first use and then shared, so references into it stay valid. The size is fixed at 12: a
// new enum member needs its own row and a larger size, or at() in entryOf throws std::out_of_range
// for it.
const std::array<ModuleEntry, 12>& modules() {
  static const std::array<ModuleEntry, 12> table{{
      {"attendance", "Attendance", "उपस्थिति", {A::view, A::create, A::edit, A::export_}},
      {"exam", "Exams", "परीक्षा", {A::view, A::create, A::edit, A::approve, A::export_}},
      {"fees", "Fees", "शुल्क", {A::view, A::create, A::edit, A::approve, A::export_}},
      {"library", "Library", "पुस्तकालय", {A::view, A::create, A::edit, A::delete_}},
      {"student", "Students", "छात्र", {A::view, A::create, A::edit, A::delete_, A::export_}},
      {"teacher", "Teachers", "शिक्षक", {A::view, A::create, A::edit}},
      {"reports", "Reports", "रिपोर्ट", {A::view, A::export_, A::print}},
      {"inventory", "Inventory", "इन्वेंटरी", {A::view, A::create, A::edit, A::delete_}},
      {"hostel", "Hostel", "छात्रावास", {A::view, A::create, A::edit}},
      {"transport", "Transport", "परिवहन", {A::view, A::create, A::edit}},
      {"sports", "Sports", "खेल", {A::view, A::create, A::edit}},
      {"certificates", "Certificates", "प्रमाणपत्र", {A::view, A::create, A::print}},
  }};
  return table;
}

const ModuleEntry& entryOf(AppModule module) {
  return modules().at(static_cast<size_t>(module));
}

}  // namespace

const QList<AppModule>& AppModuleX::values() {
  static const QList<AppModule> all = [] {
    QList<AppModule> list;
    for (size_t i = 0; i < modules().size(); ++i) list.append(static_cast<AppModule>(i));
    return list;
  }();
  return all;
}

QString AppModuleX::name(AppModule module) {
  return QString::fromLatin1(entryOf(module).name);
}

QString AppModuleX::labelEn(AppModule module) {
  return QString::fromLatin1(entryOf(module).labelEn);
}

QString AppModuleX::labelHi(AppModule module) {
  // Hindi text needs fromUtf8; fromLatin1 would turn each byte of a letter into a character of its
  // own.
  return QString::fromUtf8(entryOf(module).labelHi);
}

QList<PermissionAction> AppModuleX::availableActions(AppModule module) {
  return entryOf(module).actions;
}

// The action's half is its text name, not the enum member: library with delete_ gives
// "library.delete".
QString permissionKey(AppModule module, PermissionAction action) {
  return AppModuleX::name(module) + QLatin1Char('.') + PermissionActionX::name(action);
}
