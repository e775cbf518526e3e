#pragma once

#include "features/exam_management/domain/exam_mark.h"
#include "features/exam_management/domain/school_exam.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

class AppText;
class CommonPrimaryButton;
class IconButton;
class TextField;

namespace kit {
class ProviderContainer;
}

// One student's row of an exam's marks: the marks typed, "Save" (which asks for the evaluation text
// and writes the mark), the answer-sheet upload and the evaluation text under the row. The row keeps
// what is typed and shown while the marks list changes under it.
class MarkTile : public QWidget {
  Q_OBJECT
 public:
  MarkTile(kit::ProviderContainer& container, SchoolExam exam, QString studentId, QString studentName,
           std::optional<ExamMark> mark, QWidget* parent = nullptr);

  const QString& studentId() const { return m_studentId; }
  TextField* marksField() const { return m_marks; }
  CommonPrimaryButton* saveButton() const { return m_save; }
  IconButton* answerSheetButton() const { return m_sheet; }
  bool isSaving() const { return m_saving; }
  // The evaluation text under the row, with its "🤖 " (none: no such line).
  std::optional<QString> evaluationLine() const;
  // The red message of a refused or failed save (empty: none).
  QString errorText() const;

  void save();
  void uploadAnswerSheet();

  // Marks as typed: empty or unparsable text counts as 0.
  static double parsedMarks(const QString& text);
  // The message for marks outside 0 to `maxMarks`, none when they are inside.
  static std::optional<QString> rangeError(double marks, double maxMarks);

 private:
  void _setSaving(bool saving);
  void _setEvaluation(std::optional<QString> text);
  void _setError(const QString& text);

  static QCoro::Task<> _runSave(QPointer<MarkTile> tile, double marks);
  static QCoro::Task<> _runUpload(QPointer<MarkTile> tile, QString path);

  kit::ProviderContainer& m_container;
  SchoolExam m_exam;
  QString m_studentId;
  QString m_studentName;
  bool m_saving = false;
  std::optional<QString> m_evaluation;
  TextField* m_marks = nullptr;
  IconButton* m_sheet = nullptr;
  CommonPrimaryButton* m_save = nullptr;
  AppText* m_evaluationText = nullptr;
  AppText* m_error = nullptr;
};
