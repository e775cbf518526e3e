#pragma once

#include "core/people/student_profile.h"
#include "features/certificates/domain/certificate_request.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

namespace kit {
class ProviderContainer;
}

class AppButton;
class QStackedLayout;
class SelectBox;
class TextField;

// A student's certificate of the chosen kind as a one-page PDF, handed to the share sheet: a transfer
// certificate from the school's own template when it has one, everything else in the fixed layout.
// Works on the effective school; nothing is stored in the cloud.
class CertificatesPage : public QWidget {
  Q_OBJECT
 public:
  explicit CertificatesPage(kit::ProviderContainer& container, QWidget* parent = nullptr);
  ~CertificatesPage() override;

  // Until the first student list arrives (and for good when the read fails).
  bool isLoading() const;
  CertificateType type() const { return m_type; }
  void chooseType(CertificateType type);
  const std::optional<StudentProfile>& student() const { return m_student; }
  // As choosing in the drop-down: false for an id not in the list.
  bool chooseStudent(const QString& studentId);
  const QList<StudentProfile>& students() const { return m_students; }
  TextField* eventField() const { return m_event; }
  TextField* reasonField() const { return m_reason; }
  bool isBusy() const { return m_busy; }
  bool canGenerate() const;

  // "Generate & Share PDF".
  static QCoro::Task<> generate(QPointer<CertificatesPage> page);

 private:
  void _build();
  void _showStudents(QList<StudentProfile> students);
  // The listed student of that id; none when the list has no such student.
  std::optional<StudentProfile> _listed(const QString& studentId) const;
  void _refresh();
  static QCoro::Task<> _loadStudents(QPointer<CertificatesPage> page);

  kit::ProviderContainer& m_container;
  QString m_schoolId;
  CertificateType m_type = CertificateType::bonafide;
  QList<StudentProfile> m_students;
  std::optional<StudentProfile> m_student;
  bool m_busy = false;

  QStackedLayout* m_views = nullptr;
  QWidget* m_loading = nullptr;
  QWidget* m_form = nullptr;
  SelectBox* m_typeBox = nullptr;
  SelectBox* m_studentBox = nullptr;
  TextField* m_event = nullptr;
  TextField* m_reason = nullptr;
  std::function<void()> m_generateAction;
  AppButton* m_generate = nullptr;
};
