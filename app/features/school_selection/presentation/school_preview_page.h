#pragma once

#include "core/theme/app_icon.h"
#include "core/school_context/domain/school.h"
#include "core/l10n/bi_text.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <optional>

class CommonPrimaryButton;
class SelectedSchoolNotifier;
namespace kit {
class ProviderContainer;
struct RouterState;
}

// One school's details and the question whether it is the right one. Confirming makes it the device's
// selected school and goes on to the return location. Without a school it says so and offers only back.
class SchoolPreviewPage : public QWidget {
  Q_OBJECT
 public:
  // `navigationObject`: a map with "school" (a School) and "returnRoute" (text); anything else shows
  // "School not found".
  SchoolPreviewPage(kit::ProviderContainer& container, const QVariant& navigationObject, QWidget* parent = nullptr);
  static SchoolPreviewPage* fromRoute(kit::ProviderContainer& container, const kit::RouterState& state);

  // The navigation object the pages hand to "/school_preview".
  static QVariantMap navigationObject(const School& school, const QString& returnRoute);

  const std::optional<School>& school() const { return m_school; }
  QString returnRoute() const { return m_returnRoute; }

  // Stores the school as the selected school, then goes to the return location.
  void confirm();
  // Back to the page the school was picked on.
  void changeSchool();

 private:
  static QCoro::Task<> _confirm(QPointer<SchoolPreviewPage> page, SelectedSchoolNotifier& selected, School school);
  void _confirmed(std::optional<QString> failure);
  QWidget* _details(QWidget* parent);
  QWidget* _row(AppIcon icon, BiText text, QWidget* parent);

  kit::ProviderContainer& m_container;
  std::optional<School> m_school;
  QString m_returnRoute;
  CommonPrimaryButton* m_confirm = nullptr;
  bool m_confirming = false;
};
