/*
 * Holds the academic year in force and writes a replacement to the settings box as JSON text. The
 * year is read once, when the notifier is made; after that the state changes through save, which
 * checks the session, writes, and only then updates the state.
 */
#include "features/academic_planning/domain/academic_year_notifier.h"

#include "core/admin/domain/state_error.h"
#include "core/auth/session/auth_session_notifier.h"
#include "core/auth/session/staff_session.h"
#include "core/l10n/app_locale.h"
#include "core/logging/app_logger.h"
#include "features/academic_planning/data/syllabus_engine.h"
#include "kit/box_store.h"

#include <exception>
#include <utility>

namespace {

kit::Box& academicYearBox() {
  return kit::BoxStore::instance().box(QStringLiteral("settings"));
}

}  // namespace

// The base class is built before m_session, so the loader is static and must not depend on any
// member.
AcademicYearNotifier::AcademicYearNotifier(SessionSource session)
    : kit::Notifier<AcademicYear>(_loadOrDefault()), m_session(std::move(session)) {}

AcademicYear AcademicYearNotifier::_loadOrDefault() {
  QVariant stored;
  // The try covers both opening the box and reading it; either failure is logged and the built-in
  // year is used, so building the notifier goes on.
  try {
    stored = academicYearBox().get(QString::fromLatin1(kKey));
  } catch (const std::exception& e) {
    AppLogger::warning(QStringLiteral("Academic year not read: ") + QString::fromUtf8(e.what()),
                       QStringLiteral("AcademicYearNotifier"));
    return SyllabusEngine::defaultAcademicYear();
  }
  if (stored.typeId() != QMetaType::QString) return SyllabusEngine::defaultAcademicYear();
  const std::optional<QVariant> decoded = kit::decodeJson(stored.toString());
  const std::optional<AcademicYear> year = decoded ? AcademicYear::fromJson(*decoded) : std::nullopt;
  return year.value_or(SyllabusEngine::defaultAcademicYear());
}

QCoro::Task<> AcademicYearNotifier::save(AcademicYear year) {
  // The session is asked at each save, so a sign-out after the notifier was made counts.
  if (!isStaffSession(m_session())) {
    throw StateError(::tr("Only staff can change the academic year.", "शैक्षणिक सत्र केवल स्टाफ़ बदल सकता है।"));
  }
  academicYearBox().put(QString::fromLatin1(kKey), kit::encodeJson(QVariant::fromValue(year.toJson())));
  setState(std::move(year));
  co_return;
}

// The lambda keeps a reference to the container, which must therefore outlive the notifier.
const kit::Provider<AcademicYearNotifier> academicYearProvider{
    QStringLiteral("academicYearProvider"), [](kit::Ref& ref) {
      kit::ProviderContainer& container = ref.container();
      return std::make_shared<AcademicYearNotifier>(
          [&container] { return container.read(authSessionProvider).state(); });
    }};
