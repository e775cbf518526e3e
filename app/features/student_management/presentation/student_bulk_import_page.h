#pragma once

#include "core/people/student_import_row.h"
#include "core/people/student_profile.h"
#include "features/student_management/data/student_import_history_service.h"
#include "kit/stream.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <optional>

class AppText;
class QTabBar;
class QVBoxLayout;
namespace BulkImportParts {
class HistoryList;
class ImportButton;
}  // namespace BulkImportParts
namespace kit {
class ProviderContainer;
struct RouterState;
}  // namespace kit

// Brings many students into a school from a spreadsheet, their photos from a ZIP archive, undoes earlier
// imports and exports the school's student list: the Import, History and Export tabs over the import
// services. The parsed file lives only in the page, with its edits and removals.
class StudentBulkImportPage : public QWidget {
  Q_OBJECT
 public:
  static QWidget* fromRoute(kit::ProviderContainer& container, const kit::RouterState& state);
  // `passedSchool`: the school id handed over with the navigation, if any.
  StudentBulkImportPage(kit::ProviderContainer& container, QVariant passedSchool, QWidget* parent = nullptr);

  enum class Export { excel, csv, pdf };

  // The steps behind the page's buttons; each checks that the page is still open after every await.
  static QCoro::Task<> downloadTemplate(QPointer<StudentBulkImportPage> page);
  static QCoro::Task<> pickFile(QPointer<StudentBulkImportPage> page);
  static QCoro::Task<> importFile(QPointer<StudentBulkImportPage> page);
  static QCoro::Task<> editRow(QPointer<StudentBulkImportPage> page, int rowIndex);
  static QCoro::Task<> zipPhotos(QPointer<StudentBulkImportPage> page);
  static QCoro::Task<> rollback(QPointer<StudentBulkImportPage> page, StudentImportBatch batch);
  static QCoro::Task<> exportStudents(QPointer<StudentBulkImportPage> page, Export kind);
  // The school's students read again for the Export tab.
  static QCoro::Task<> loadStudents(QPointer<StudentBulkImportPage> page);
  void removeRow(int rowIndex);

  const QString& schoolId() const { return m_schoolId; }
  bool accessDenied() const { return m_denied; }
  const std::optional<StudentImportResult>& file() const { return m_file; }
  bool isImporting() const { return m_importing; }
  QTabBar* tabs() const { return m_tabs; }
  BulkImportParts::ImportButton* importButton() const { return m_importButton; }
  BulkImportParts::HistoryList* history() const { return m_history; }
  int studentCount() const { return static_cast<int>(m_students.size()); }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void _build();
  void _renderImport();
  void _renderHistory(const StudentImportHistoryFeed& feed);
  void _renderExport();
  void _openEditor(int rowIndex);

  kit::ProviderContainer& m_container;
  QString m_schoolId;
  bool m_denied = false;
  std::optional<StudentImportResult> m_file;
  bool m_importing = false;
  QString m_zipMessage;
  QList<StudentProfile> m_students;
  QList<StudentImportBatch> m_batches;

  QTabBar* m_tabs = nullptr;
  AppText* m_zipText = nullptr;
  QWidget* m_fileArea = nullptr;
  BulkImportParts::ImportButton* m_importButton = nullptr;
  BulkImportParts::HistoryList* m_history = nullptr;
  QWidget* m_exportArea = nullptr;
  kit::BroadcastStream<StudentImportHistoryFeed> m_historyStream;
  kit::Subscription m_historySubscription;
};
