#pragma once

#include "core/people/parent_import_row.h"
#include "core/people/parent_profile.h"
#include "core/people/staff_import_row.h"
#include "core/people/staff_profile.h"
#include "features/parent_management/data/parent_import_history_service.h"
#include "features/staff_management/data/staff_import_history_service.h"
#include "kit/stream.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <array>
#include <optional>

class AppText;
class QTabBar;
namespace BulkImportParts {
class HistoryList;
class ImportButton;
}  // namespace BulkImportParts
namespace kit {
class ProviderContainer;
struct RouterState;
}  // namespace kit

// Brings teachers, other staff and parents into a school from spreadsheets, staff photos from a ZIP
// archive, undoes earlier imports and exports the staff and parent lists: the Teacher, Staff, Parent,
// History and Export tabs. The Teacher and Staff tabs are one layout, each with its own file slot, whose
// rows are imported as the tab's kind; one import runs at a time for the whole page.
class PersonnelBulkImportPage : public QWidget {
  Q_OBJECT
 public:
  static QWidget* fromRoute(kit::ProviderContainer& container, const kit::RouterState& state);
  PersonnelBulkImportPage(kit::ProviderContainer& container, QVariant passedSchool, QWidget* parent = nullptr);

  enum class Export { teachersExcel, staffExcel, staffPdf, parentsExcel, parentsCsv };

  // The steps behind the page's buttons; each checks that the page is still open after every await.
  // A template of the kind's columns, or the parent template without a kind.
  static QCoro::Task<> downloadTemplate(QPointer<PersonnelBulkImportPage> page,
                                        std::optional<PersonnelImportKind> kind);
  static QCoro::Task<> pickStaffFile(QPointer<PersonnelBulkImportPage> page, PersonnelImportKind kind);
  static QCoro::Task<> importStaff(QPointer<PersonnelBulkImportPage> page, PersonnelImportKind kind);
  static QCoro::Task<> editStaffRow(QPointer<PersonnelBulkImportPage> page, PersonnelImportKind kind, int rowIndex);
  static QCoro::Task<> pickParentFile(QPointer<PersonnelBulkImportPage> page);
  static QCoro::Task<> importParents(QPointer<PersonnelBulkImportPage> page);
  static QCoro::Task<> editParentRow(QPointer<PersonnelBulkImportPage> page, int rowIndex);
  static QCoro::Task<> zipPhotos(QPointer<PersonnelBulkImportPage> page);
  static QCoro::Task<> rollbackStaff(QPointer<PersonnelBulkImportPage> page, StaffImportBatch batch);
  static QCoro::Task<> rollbackParents(QPointer<PersonnelBulkImportPage> page, ParentImportBatch batch);
  static QCoro::Task<> exportList(QPointer<PersonnelBulkImportPage> page, Export kind);
  // The staff and parent lists read again for the Export tab.
  static QCoro::Task<> loadLists(QPointer<PersonnelBulkImportPage> page);
  void removeStaffRow(PersonnelImportKind kind, int rowIndex);
  void removeParentRow(int rowIndex);

  const QString& schoolId() const { return m_schoolId; }
  bool accessDenied() const { return m_denied; }
  const std::optional<StaffImportResult>& staffFile(PersonnelImportKind kind) const {
    return m_kindFiles[slot(kind)];
  }
  const std::optional<ParentImportResult>& parentFile() const { return m_parentFile; }
  bool isImporting() const { return m_importing; }
  QTabBar* tabs() const { return m_tabs; }
  QTabBar* historyTabs() const { return m_historyTabs; }
  BulkImportParts::ImportButton* staffImportButton(PersonnelImportKind kind) const {
    return m_kindTabs[slot(kind)].button;
  }
  BulkImportParts::ImportButton* parentImportButton() const { return m_parentButton; }
  AppText* zipText(PersonnelImportKind kind) const { return m_kindTabs[slot(kind)].zip; }
  BulkImportParts::HistoryList* staffHistory() const { return m_staffHistory; }
  BulkImportParts::HistoryList* parentHistory() const { return m_parentHistory; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  struct KindTab {
    AppText* zip = nullptr;
    QWidget* area = nullptr;
    BulkImportParts::ImportButton* button = nullptr;
  };
  static std::size_t slot(PersonnelImportKind kind) { return kind == PersonnelImportKind::teacher ? 0 : 1; }

  void _build();
  QWidget* _kindTab(PersonnelImportKind kind);
  QWidget* _parentTab();
  QWidget* _historyTab();
  void _renderKind(PersonnelImportKind kind);
  void _renderParents();
  void _renderImports();
  void _renderStaffHistory(const StaffImportHistoryFeed& feed);
  void _renderParentHistory(const ParentImportHistoryFeed& feed);
  void _renderExport();

  kit::ProviderContainer& m_container;
  QString m_schoolId;
  bool m_denied = false;
  std::array<std::optional<StaffImportResult>, 2> m_kindFiles;
  std::optional<ParentImportResult> m_parentFile;
  bool m_importing = false;
  QString m_zipMessage;
  QList<StaffProfile> m_staff;
  QList<ParentProfile> m_parents;

  QTabBar* m_tabs = nullptr;
  QTabBar* m_historyTabs = nullptr;
  std::array<KindTab, 2> m_kindTabs;
  QWidget* m_parentArea = nullptr;
  BulkImportParts::ImportButton* m_parentButton = nullptr;
  BulkImportParts::HistoryList* m_staffHistory = nullptr;
  BulkImportParts::HistoryList* m_parentHistory = nullptr;
  QWidget* m_exportArea = nullptr;
  kit::BroadcastStream<StaffImportHistoryFeed> m_staffStream;
  kit::BroadcastStream<ParentImportHistoryFeed> m_parentStream;
  kit::Subscription m_staffSubscription;
  kit::Subscription m_parentSubscription;
};
