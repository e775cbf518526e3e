#pragma once

#include "core/school_context/domain/school.h"
#include "kit/notifier.h"
#include "kit/provider.h"

#include <QCoroTask>
#include <QString>

#include <optional>

struct AppUser;
class SchoolFirestoreService;

// The school chosen on this device (not per account): loaded once from the preference
// "selected_school_id", replaced by select(). Sign-in and sign-out leave it alone.
class SelectedSchoolNotifier : public kit::AsyncNotifier<std::optional<School>> {
 public:
  static constexpr const char* kPreferenceKey = "selected_school_id";

  explicit SelectedSchoolNotifier(const SchoolFirestoreService& schools);

  // The initial load; the provider starts it once. A failed read ends in the error state and keeps
  // the stored id, so the next run tries again. A choice made while it runs wins over its result.
  QCoro::Task<std::optional<School>> build();

  // Stores the school's id, then shows it. A failed write fails the task and changes nothing.
  QCoro::Task<> select(School school);

 private:
  const SchoolFirestoreService& m_schools;
};

extern const kit::Provider<SelectedSchoolNotifier> selectedSchoolProvider;

// The selected school's id: none while loading, after a failed load and when nothing is chosen.
extern const kit::Provider<std::optional<QString>> selectedSchoolIdProvider;

// The school pages and services work on: a school-role user's own school, else (super or NGO
// administrator, or nobody signed in) the selected school.
extern const kit::Provider<std::optional<QString>> effectiveSchoolIdProvider;

// The school an office page opens on: the effective school, else the school stored on the user's
// own profile (an administrator who has chosen none), else none ("").
QString officeSchoolId(kit::ProviderContainer& container, const AppUser& user);
