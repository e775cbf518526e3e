#pragma once

#include "core/l10n/bi_text.h"
#include "features/exam_management/domain/school_exam.h"
#include "features/exam_management/presentation/list_page_body.h"
#include "kit/notifier.h"
#include "kit/provider.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>
#include <utility>

class AppDialog;
class PageMessage;

// The school's exams as they change, latest exam date first.
extern const kit::Family<kit::AsyncNotifier<QList<SchoolExam>>, QString> examsProvider;

// The exams of the school worked in ("/exams"): the list, the create dialog, question-paper uploads
// and the way to each exam's marks. Principals, teacher administrators and teachers only.
class ExamManagementPage : public QWidget {
  Q_OBJECT
 public:
  enum class MenuEntry { marksEntry, uploadPaper, paperUploaded };

  explicit ExamManagementPage(kit::ProviderContainer& container, QWidget* parent = nullptr);

  bool isDenied() const { return m_denied != nullptr; }
  const QString& schoolId() const { return m_schoolId; }
  // The ids of the exam tiles shown, in order; empty while another view shows.
  QStringList shownExamIds() const;
  // The shown exam of that id.
  std::optional<SchoolExam> shownExam(const QString& examId) const;
  // A tile's two lines under its title.
  QStringList tileLines(const QString& examId) const;
  // The centred text shown in place of the list (loading: empty).
  QString messageText() const;

  // What an exam's menu offers.
  static QList<std::pair<MenuEntry, BiText>> menuEntries(const SchoolExam& exam);
  // Runs a menu entry of a shown exam as choosing it does; false when no such exam is shown.
  bool choose(const QString& examId, MenuEntry entry);
  // Taps the tile of a shown exam.
  bool openMarks(const QString& examId);
  AppDialog* openCreateDialog();

  // "<type in Hindi> · <subject> · <class>" and "<yyyy-MM-dd> · Max: <max>".
  static QStringList subtitleLines(const SchoolExam& exam);

 private:
  void _buildDenied();
  void _build();
  void _render();
  QWidget* _tile(const SchoolExam& exam);
  void _showMenu(QWidget* anchor, const SchoolExam& exam);
  const SchoolExam* _shown(const QString& examId) const;
  void _uploadPaper(const SchoolExam& exam);

  static QCoro::Task<> _runUpload(QPointer<ExamManagementPage> page, SchoolExam exam, QString path);

  kit::ProviderContainer& m_container;
  QString m_schoolId;
  QString m_userId;
  PageMessage* m_denied = nullptr;  // the whole page for a role that may not open it
  ListPageBody m_body;
  QList<SchoolExam> m_shown;
};
