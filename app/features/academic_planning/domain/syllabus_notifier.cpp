#include "features/academic_planning/domain/syllabus_notifier.h"

#include "core/auth/session/auth_session_notifier.h"
#include "core/auth/session/staff_session.h"
#include "core/l10n/app_locale.h"
#include "features/academic_planning/domain/academic_year_notifier.h"
#include "features/content/presentation/providers/content_scan_notifier.h"

SyllabusNotifier::SyllabusNotifier(kit::ProviderContainer& container) : m_container(container) {
  _load();
}

void SyllabusNotifier::_load() {
  QList<ChapterSchedule> stored = m_engine.loadSchedule();
  if (stored.isEmpty()) return;
  setState(SyllabusState{.chapters = std::move(stored), .loaded = true});
}

std::optional<QString> SyllabusNotifier::generateSchedule() {
  if (!isStaffSession(m_container.read(authSessionProvider).state())) {
    return ::tr("Only staff can make the syllabus plan.", "पाठ्यक्रम योजना केवल स्टाफ़ बना सकता है।");
  }
  const QList<ChapterContent> chapters = m_container.read(contentScanProvider).state().chapters;
  const AcademicYear year = m_container.read(academicYearProvider).state();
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
