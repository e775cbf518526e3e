#pragma once

#include "features/academic_planning/data/syllabus_engine.h"
#include "features/academic_planning/domain/syllabus_state.h"
#include "kit/notifier.h"
#include "kit/provider.h"

#include <QString>

#include <optional>

// The syllabus plan for the screens: loaded from the box once when made, replaced by a generated plan,
// reloaded after a chapter is marked through it. Marks made on other engines reach it at its next
// reload.
class SyllabusNotifier : public kit::Notifier<SyllabusState> {
 public:
  explicit SyllabusNotifier(kit::ProviderContainer& container);

  // A new plan of the last content scan's chapters (in scan order) over the academic year in force;
  // the state shows it, loaded, also when it is empty. Only staff may replace the school's plan: anyone
  // else gets the reason and nothing changes. No value means done.
  std::optional<QString> generateSchedule();
  // Marks the first entry with the path completed and reloads the plan.
  void markCompleted(const QString& chapterPath);

 private:
  // The stored plan becomes the state when it has entries; otherwise the state stays.
  void _load();

  kit::ProviderContainer& m_container;
  SyllabusEngine m_engine;
};

extern const kit::Provider<SyllabusNotifier> syllabusProvider;
