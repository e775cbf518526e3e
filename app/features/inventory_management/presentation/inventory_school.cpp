#include "features/inventory_management/presentation/inventory_school.h"

#include "core/auth/session/auth_session_notifier.h"
#include "core/school_context/selected_school/selected_school_provider.h"
#include "kit/provider.h"

#include <QWidget>

#include <memory>

QString InventorySchool::of(kit::ProviderContainer& container) {
  return officeSchoolId(container, container.read(currentUserProvider));
}

QString InventorySchool::follow(kit::ProviderContainer& container, QWidget* page,
                                std::function<void(const QString&)> changed) {
  // The chosen school loads after the page may open, and the user may change: the page follows both.
  auto last = std::make_shared<QString>(of(container));
  const auto check = [&container, last, changed = std::move(changed)] {
    const QString school = of(container);
    if (school == *last) return;
    *last = school;
    changed(school);
  };
  container.listen(currentUserProvider, page, check);
  container.listen(effectiveSchoolIdProvider, page, check);
  return *last;
}
