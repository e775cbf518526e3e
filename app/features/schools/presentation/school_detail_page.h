#pragma once

#include "core/school_context/domain/school.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <QWidget>

#include <optional>

namespace kit {
class ProviderContainer;
struct RouterState;
}
class AppText;
class PageMessage;
class CommonSecondaryButton;
class QStackedLayout;
class QVBoxLayout;

// One school's record, read-only and following its document: header, location, principal, contact and
// who created and changed it. The super administrator also repairs the principal's login here: the
// server makes a missing account and answers a temporary password, shown once. A user outside the
// school's reach sees only a refusal.
class SchoolDetailPage : public QWidget {
  Q_OBJECT
 public:
  // What the repair answered, read from the server's map.
  struct RepairAnswer {
    bool created = false;
    QString principalEmail;
    std::optional<QString> temporaryPassword;
  };

  SchoolDetailPage(kit::ProviderContainer& container, QString schoolId, QWidget* parent = nullptr);
  static SchoolDetailPage* fromRoute(kit::ProviderContainer& container, const kit::RouterState& state);

  const QString& schoolId() const { return m_schoolId; }
  bool showsDetails() const;
  // The centred text in place of the details (refusal, error, not found), or empty.
  QString messageText() const;
  // The titles of the sections shown, in order ("Location", ...), in the language of the moment.
  QStringList sectionTitles() const;
  // The value of the row labelled `label` in the section titled `section`; none when there is no row.
  std::optional<QString> rowValue(const QString& section, const QString& label) const;
  // The repair button, or null when it is not shown.
  CommonSecondaryButton* repairButton() const;
  bool isRepairing() const { return m_repairing; }

  void _repair();
  // Throws std::runtime_error when the e-mail or the password is there but not a text.
  static RepairAnswer readRepairAnswer(const QVariantMap& answer);

 private:
  void _render();
  void _showSchool(const School& school, bool superAdmin);
  void _setRepairing(bool busy);
  void _showRepairResult(const RepairAnswer& answer);
  static QCoro::Task<> _repairTask(QPointer<SchoolDetailPage> page);

  kit::ProviderContainer& m_container;
  QString m_schoolId;
  bool m_repairing = false;
  QStackedLayout* m_views = nullptr;
  QWidget* m_loading = nullptr;
  QWidget* m_messageBox = nullptr;
  PageMessage* m_message = nullptr;
  QWidget* m_detailsHolder = nullptr;
  QVBoxLayout* m_details = nullptr;
  QWidget* m_content = nullptr;
  QPointer<CommonSecondaryButton> m_repair;
};
