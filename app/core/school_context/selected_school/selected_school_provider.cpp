/*
 * Holds the school chosen on this device as asynchronous state and derives from it the ids that
 * other code works with. Creating selectedSchoolProvider starts loadInto, which runs build() and
 * keeps the result only while the state is still loading. selectedSchoolIdProvider reduces the
 * state to an id, effectiveSchoolIdProvider puts a school-role user's own school before it, and
 * officeSchoolId falls back to the id stored on the user's profile.
 */
#include "core/school_context/selected_school/selected_school_provider.h"

#include "core/auth/domain/app_user.h"
#include "core/auth/session/auth_session_notifier.h"
#include "core/school_context/data/school_firestore_service.h"

#include "cloud/cloud_exception.h"
#include "kit/async.h"
#include "kit/preferences.h"

SelectedSchoolNotifier::SelectedSchoolNotifier(const SchoolFirestoreService& schools) : m_schools(schools) {}

QCoro::Task<std::optional<School>> SelectedSchoolNotifier::build() {
  const QString id = kit::Preferences::instance().getString(QLatin1String(kPreferenceKey));
  if (id.isEmpty()) co_return std::nullopt;
  // C++ does not allow co_await inside a catch handler, so the refusal is only noted there and the
  // public read follows after it.
  bool refused = false;
  try {
    co_return co_await m_schools.getSchool(id);
  } catch (const cloud::CloudException& e) {
    // Errors other than a refusal go on to the caller and end up as the error state.
    if (e.code() != QLatin1String("permission-denied")) throw;
    refused = true;
  }
  // Signed out, or chosen by someone not of the school: what anyone may know of it.
  if (refused) co_return co_await m_schools.getPublicSchool(id);
  co_return std::nullopt;
}

// The id is stored before the school is moved into the state, as the move may leave the id empty.
// Setting data also ends the loading state, which makes a load still running drop its result.
QCoro::Task<> SelectedSchoolNotifier::select(School school) {
  kit::Preferences::instance().setString(QLatin1String(kPreferenceKey), school.id);
  setState(kit::AsyncValue<std::optional<School>>::data(std::move(school)));
  co_return;
}

namespace {

using Selected = kit::AsyncValue<std::optional<School>>;

QCoro::Task<> loadInto(std::weak_ptr<SelectedSchoolNotifier> weak) {
  auto notifier = weak.lock();
  if (!notifier) co_return;
  QCoro::Task<std::optional<School>> load = notifier->build();
  notifier.reset();  // the provider owns it; a disposed notifier must not be kept alive by its load
  try {
    std::optional<School> school = co_await std::move(load);
    auto target = weak.lock();
    // If school B is selected while A is still loading, the state already holds B here and A is
    // discarded.
    if (target && target->state().isLoading()) target->setState(Selected::data(std::move(school)));
  } catch (...) {
    // The task runs detached with no one awaiting it, so the failure is put into the state, where
    // listeners can see it.
    auto target = weak.lock();
    if (target && target->state().isLoading()) {
      target->setState(Selected::error(kit::describeException(std::current_exception()), std::current_exception()));
    }
  }
}

}  // namespace

const kit::Provider<SelectedSchoolNotifier> selectedSchoolProvider{
    "selectedSchoolProvider", [](kit::Ref& ref) {
      auto notifier = std::make_shared<SelectedSchoolNotifier>(ref.read(schoolFirestoreServiceProvider));
      kit::detached(loadInto(notifier), QStringLiteral("selectedSchoolProvider"));
      return notifier;
    }};

const kit::Provider<std::optional<QString>> selectedSchoolIdProvider{
    "selectedSchoolIdProvider", [](kit::Ref& ref) {
      const auto& value = ref.watch(selectedSchoolProvider).state();
      const std::optional<School>* school = value.value();
      // Both the pointer and the optional behind it are tested before the id is read: the first is
      // null without a value, the second empty when no school is chosen.
      return std::make_shared<std::optional<QString>>(school && *school ? std::optional<QString>((*school)->id)
                                                                        : std::nullopt);
    }};

const kit::Provider<std::optional<QString>> effectiveSchoolIdProvider{
    "effectiveSchoolIdProvider", [](kit::Ref& ref) {
      const auto& session = ref.watch(authSessionProvider).state();
      // A school-role user gets the own school's id even if another school is selected on the
      // device.
      if (session.user && session.user->role != UserRole::superAdmin && session.user->role != UserRole::ngoAdmin) {
        return std::make_shared<std::optional<QString>>(session.user->schoolId);
      }
      return std::make_shared<std::optional<QString>>(ref.watch(selectedSchoolIdProvider));
    }};

QString officeSchoolId(kit::ProviderContainer& container, const AppUser& user) {
  // The profile's id counts only when there is no effective school, and a missing one becomes "".
  return container.read(effectiveSchoolIdProvider).value_or(user.storedSchoolId().value_or(QString()));
}
