#pragma once

#include "core/people/student_profile.h"
#include "features/face_recognition/data/face_enrollment_service.h"
#include "features/face_recognition/domain/face_profile.h"
#include "kit/stream.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

#include <QCoroTask>

class AppButton;
class AppSwitch;
class AppText;
class SelectBox;
namespace kit {
class ProviderContainer;
struct RouterState;
}  // namespace kit

// Where a teacher or principal records up to five face samples of a student: pick the student, take a
// photo, and each photo becomes one stored embedding of the student's face profile. Works in the
// effective school for the student list and the profiles.
class FaceEnrollmentPage : public QWidget {
  Q_OBJECT
 public:
  // `studentId` (the route's "studentId") preselects that student when the list has them.
  FaceEnrollmentPage(kit::ProviderContainer& container, std::optional<QString> studentId,
                     QWidget* parent = nullptr);
  static QWidget* fromRoute(kit::ProviderContainer& container, const kit::RouterState& state);

  // The button: takes one sample of the selected student.
  void _capture();
  // Chooses another student, as the drop-down does.
  void selectStudent(const QString& studentId);

  std::optional<StudentProfile> selectedStudent() const { return m_selected; }
  bool isCapturing() const { return m_capturing; }
  // The count line ("1 / 5 samples") while a student is selected.
  QString countText() const;
  AppButton* captureButton() const { return m_captureButton; }
  SelectBox* studentPicker() const { return m_picker; }
  // The online-matching switch; null for users who may not turn it on.
  AppSwitch* onlineSwitch() const { return m_online; }

 private:
  static QCoro::Task<> _load(QPointer<FaceEnrollmentPage> page);
  static QCoro::Task<> _take(QPointer<FaceEnrollmentPage> page, StudentProfile student);
  void _showStudents(QList<StudentProfile> students);
  void _follow();
  void _renderProfile();
  QString _schoolId() const;

  kit::ProviderContainer& m_container;
  std::optional<QString> m_wantedId;
  QList<StudentProfile> m_students;
  std::optional<StudentProfile> m_selected;
  std::optional<FaceProfile> m_profile;
  bool m_capturing = false;

  QWidget* m_body = nullptr;
  QWidget* m_loading = nullptr;
  QWidget* m_empty = nullptr;
  QWidget* m_content = nullptr;
  SelectBox* m_picker = nullptr;
  AppText* m_count = nullptr;
  QWidget* m_tiles = nullptr;
  AppButton* m_captureButton = nullptr;
  AppSwitch* m_online = nullptr;
  QWidget* m_attendanceAction = nullptr;
  // The followed profile's stream lives as long as its subscription, which ends first.
  std::optional<kit::BroadcastStream<FaceProfileFeed>> m_profileStream;
  kit::Subscription m_profileWatch;
};
