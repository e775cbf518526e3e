#pragma once

#include "core/l10n/bi_text.h"
#include "features/exam_management/domain/school_exam.h"
#include "kit/date_time.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class AppDialog;
class AppText;
class AppTextButton;
class SelectBox;
class TextField;

// What the create dialog is for: the school and creator the new exam gets.
struct CreateExamTarget {
  QString schoolId;
  QString createdBy;
};

// The fields of the "Create Exam" dialog: title, kind, subject, class, maximum marks and the exam day
// (a week from the moment it opens, pickable from today to a year ahead). An exam without a title is
// refused; a maximum that is no number counts as 100.
class CreateExamForm : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kDaysAhead = 7;
  static constexpr int kLastDay = 365;

  explicit CreateExamForm(CreateExamTarget target, QWidget* parent = nullptr);

  // Opens the dialog over `context`'s window; `create` is awaited with the exam on "Create", and the
  // dialog closes when it ends without a failure.
  static AppDialog* open(QWidget* context, CreateExamTarget target,
                         std::function<QCoro::Task<QString>(SchoolExam)> create);

  // Why the fields cannot make an exam (the field named first), or none.
  std::optional<BiText> problem() const;
  // Shows the problem under the title, or hides the line; true when there is none.
  bool checkFields();
  AppText* problemText() const { return m_problem; }

  // The exam the fields describe now, with id "".
  SchoolExam exam() const;
  const kit::LocalDateTime& chosenDate() const { return m_date; }
  void setChosenDate(const kit::LocalDateTime& date);
  // Opens the date picker; its range starts today.
  AppDialog* openDatePicker();

  TextField* titleField() const { return m_title; }
  SelectBox* typeBox() const { return m_type; }
  TextField* subjectField() const { return m_subject; }
  TextField* classField() const { return m_class; }
  TextField* maxMarksField() const { return m_maxMarks; }
  AppTextButton* dateButton() const { return m_dateButton; }

  // "Max Marks" as a number, 100 when it is none.
  static double parsedMaxMarks(const QString& text);

 private:
  CreateExamTarget m_target;
  kit::LocalDateTime m_date;
  TextField* m_title = nullptr;
  AppText* m_problem = nullptr;
  SelectBox* m_type = nullptr;
  TextField* m_subject = nullptr;
  TextField* m_class = nullptr;
  TextField* m_maxMarks = nullptr;
  AppTextButton* m_dateButton = nullptr;
};
