#pragma once

#include "core/people/student_profile.h"
#include "features/exam_management/domain/exam_mark.h"
#include "features/exam_management/domain/school_exam.h"
#include "features/exam_management/presentation/list_page_body.h"
#include "kit/notifier.h"
#include "kit/provider.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>

class MarkTile;
class PageMessage;

namespace kit {
struct RouterState;
}

// Which exam's marks: the exam and the school it belongs to.
struct ExamMarksKey {
  QString examId;
  QString schoolId;
  QString providerKey() const { return schoolId + u'/' + examId; }
};

// An exam's marks as they change.
extern const kit::Family<kit::AsyncNotifier<QList<ExamMark>>, ExamMarksKey> examMarksProvider;

// The marks of one exam ("/exam_marks", the exam as the route's extra): one row per student of the
// exam's school. Opened without an exam it sends the user to the exam list.
class ExamMarksPage : public QWidget {
  Q_OBJECT
 public:
  static QWidget* fromRoute(kit::ProviderContainer& container, const kit::RouterState& state);

  ExamMarksPage(kit::ProviderContainer& container, std::optional<SchoolExam> exam, QWidget* parent = nullptr);

  const std::optional<SchoolExam>& exam() const { return m_exam; }
  // The rows shown, in order (none while loading or when a message shows).
  QList<MarkTile*> rows() const;
  MarkTile* row(const QString& studentId) const;
  // The centred text shown in place of the rows (loading: empty).
  QString messageText() const;
  // The button of the page opened without an exam.
  QWidget* examsButton() const { return m_examsButton; }

 private:
  void _buildWithoutExam();
  void _build();
  void _render();
  void _showRows(const QList<StudentProfile>& students);

  static QCoro::Task<> _fetchStudents(QPointer<ExamMarksPage> page, int generation);

  kit::ProviderContainer& m_container;
  std::optional<SchoolExam> m_exam;
  ListPageBody m_body;
  PageMessage* m_noExam = nullptr;
  QWidget* m_examsButton = nullptr;
  QHash<QString, MarkTile*> m_rows;
  QStringList m_order;
  // The school's students as first read: a saved mark changes the marks, not who sits the exam.
  std::optional<QList<StudentProfile>> m_students;
  int m_generation = 0;
  QList<ExamMark> m_marks;
};
