/*
 * Keeps the screens' copy of the syllabus plan in step with the stored one. The plan is loaded on
 * construction and again whenever the settings box reports a change to the plan's key. All reloads
 * go through _load, which publishes only a plan that has entries and differs from the current
 * state.
 */
#include "features/academic_planning/domain/syllabus_notifier.h"

#include "core/auth/session/auth_session_notifier.h"
#include "core/auth/session/staff_session.h"
#include "core/l10n/app_locale.h"
#include "features/academic_planning/domain/academic_year_notifier.h"
#include "features/content/presentation/providers/content_scan_notifier.h"
#include "kit/box_store.h"

#include <exception>

SyllabusNotifier::SyllabusNotifier(kit::ProviderContainer& container) : m_container(container) {
  _load();
  // The board marks chapters through its own engine: the plan follows the stored one, so every
  // screen counts the same record.
  try {
    connect(&kit::BoxStore::instance().box(QStringLiteral("settings")), &kit::Box::changed, this,
            [this](const QString& key) {
              // An empty key is treated as a change that may touch the plan, so it reloads too.
              if (key.isEmpty() || key == QLatin1String(SyllabusEngine::kKey)) _load();
            });
  } catch (const std::exception&) {
    // Without the settings box there is no stored plan to follow.
  }
}

void SyllabusNotifier::_load() {
  QList<ChapterSchedule> stored = m_engine.loadSchedule();
  if (stored.isEmpty()) return;
  SyllabusState next{.chapters = std::move(stored), .loaded = true};
  // The comparison keeps listeners quiet when a reload brings nothing new, as when a box signal
  // and markCompleted both reload after one mark.
  if (next != state()) setState(std::move(next));
}

std::optional<QString> SyllabusNotifier::generateSchedule() {
  if (!isStaffSession(m_container.read(authSessionProvider).state())) {
    return ::tr("Only staff can make the syllabus plan.", "पाठ्यक्रम योजना केवल स्टाफ़ बना सकता है।");
  }
  const QList<ChapterContent> chapters = m_container.read(contentScanProvider).state().chapters;
  const AcademicYear year = m_container.read(academicYearProvider).state();
  // Set directly and not through _load, which would ignore an empty plan and leave the old one
  // showing.
  setState(SyllabusState{.chapters = m_engine.generateSchedule(year, chapters), .loaded = true});
  return std::nullopt;
}

void SyllabusNotifier::markCompleted(const QString& chapterPath) {
  m_engine.markChapterCompleted(chapterPath);
  _load();
}

const kit::Provider<SyllabusNotifier> syllabusProvider{
    QStringLiteral("syllabusProvider"),
    [](kit::Ref& ref) { return std::make_shared<SyllabusNotifier>(ref.container()); }};
