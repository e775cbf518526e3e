#pragma once

#include "core/people/student_profile.h"

#include <QByteArray>
#include <QCoroTask>
#include <QDate>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>

namespace kit {
class ProviderContainer;
struct RouterState;
}  // namespace kit

class AppDialog;
class AppText;
class CommonPrimaryButton;
class SelectBox;
class StudentAvatar;
class TextArea;
class TextField;

// Adds one student or edits one. The record goes to the offline student repository (stored locally,
// queued, created in the cloud when it can be reached); a picked photo is attached after the save, and
// every save is written to the audit log.
class StudentFormPage : public QWidget {
  Q_OBJECT
 public:
  static QWidget* fromRoute(kit::ProviderContainer& container, const kit::RouterState& state);
  StudentFormPage(kit::ProviderContainer& container, QString schoolId,
                  std::optional<StudentProfile> student = std::nullopt, QWidget* parent = nullptr);

  static const QStringList& classChoices();
  // The picker's first date: the stored day-month-year when it is a real date within the range, else
  // eight years before `today`.
  static QDate initialPickerDate(const std::optional<QString>& dateOfBirth, const QDate& today);
  static QString dateText(const QDate& date);

  bool isEditing() const { return m_student.has_value(); }
  QString schoolId() const { return m_schoolId; }
  std::optional<QString> dateOfBirth() const { return m_dateOfBirth; }
  void setDateOfBirth(std::optional<QString> text);
  bool isSaving() const { return m_saving; }
  // The picked photo's bytes, as a pick on the form leaves them.
  void setPickedPhoto(QByteArray bytes);

  TextField* nameField() const { return m_name; }
  TextField* rollField() const { return m_roll; }
  TextField* admissionField() const { return m_admission; }
  TextField* sectionField() const { return m_section; }
  TextField* parentNameField() const { return m_parentName; }
  TextField* parentMobileField() const { return m_parentMobile; }
  TextArea* addressField() const { return m_address; }
  SelectBox* classBox() const { return m_classBox; }
  CommonPrimaryButton* saveButton() const { return m_save; }
  QWidget* dateField() const { return m_dateButton; }

  // Opens the date picker as a tap on the date field does.
  AppDialog* openDatePicker();
  // As the save button: checks, then saves; the form closes when it is done.
  static QCoro::Task<> save(QPointer<StudentFormPage> page);

 private:
  void _build();
  void _pick(bool camera);
  void _showDate();
  bool _validate();
  StudentProfile _record(const QString& schoolId) const;
  static QCoro::Task<> _pickPhoto(QPointer<StudentFormPage> page, bool camera);

  kit::ProviderContainer& m_container;
  QString m_schoolId;
  std::optional<StudentProfile> m_student;
  std::optional<QString> m_dateOfBirth;
  std::optional<QByteArray> m_pickedPhoto;
  bool m_saving = false;

  StudentAvatar* m_photo = nullptr;
  TextField* m_name = nullptr;
  TextField* m_roll = nullptr;
  TextField* m_admission = nullptr;
  SelectBox* m_classBox = nullptr;
  TextField* m_section = nullptr;
  QWidget* m_dateHolder = nullptr;
  QWidget* m_dateButton = nullptr;
  AppText* m_dateText = nullptr;
  TextField* m_parentName = nullptr;
  TextField* m_parentMobile = nullptr;
  TextArea* m_address = nullptr;
  CommonPrimaryButton* m_save = nullptr;
};
