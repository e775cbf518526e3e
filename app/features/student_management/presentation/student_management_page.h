#pragma once

#include "core/people/student_profile.h"
#include "features/student_management/domain/student_list_view.h"
#include "kit/clock.h"
#include "kit/notifier.h"
#include "kit/provider.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>

namespace kit {
class ProviderContainer;
struct RouterState;
}  // namespace kit

class AppIconView;
class AppText;
class CircularProgress;
class PageMessage;
class QStackedLayout;
class QVBoxLayout;
class SelectBox;
class TextField;

// The school's students, live and sorted by roll number as text, by school id.
extern const kit::Family<kit::AsyncNotifier<QList<StudentProfile>>, QString> studentsProvider;

// The school's student list: grouped by class with a class filter and a search; approves pending
// students one by one or all at once, deletes students with their logins, and leads to the student
// form and the ID card. Only teachers, teacher administrators and principals see it.
class StudentManagementPage : public QWidget {
  Q_OBJECT
 public:
  // After a "permission-denied" failure the list is tried again this long after the error shows.
  static constexpr int kRetryMs = 3000;

  enum class StudentAction { approve, idCard, edit, remove };

  static QWidget* fromRoute(kit::ProviderContainer& container, const kit::RouterState& state);
  StudentManagementPage(kit::ProviderContainer& container, std::optional<QString> schoolId = std::nullopt,
                        QWidget* parent = nullptr);

  // The page argument, else the effective school, else the signed-in user's school, else "".
  QString schoolId() const { return m_schoolId; }
  bool accessDenied() const { return m_denied; }

  TextField* searchField() const { return m_search; }
  SelectBox* classBox() const { return m_classBox; }
  // The app bar's approve-all button while it is offered, else null.
  QWidget* approveAllButton() const;
  bool isApproving() const { return m_approving; }
  // The count line as shown, or empty while no list is shown.
  QString countText() const;
  // The centred text in place of the list (empty school, no match, error), or empty.
  QString messageText() const;
  bool isLoading() const;
  bool showsErrorView() const;
  // Section titles as shown (class with blanks), in order; empty with a class chosen.
  QStringList sectionTitles() const;
  // Ids of the students shown, in order.
  QStringList shownStudentIds() const { return m_shownIds; }
  // The actions menu entries of a shown student, in order and in the language of the moment.
  QStringList actionsOf(const QString& studentId) const;
  // As choosing `action` in the student's menu; false when the menu does not offer it or shows it
  // disabled.
  bool trigger(const QString& studentId, StudentAction action);
  // Whether the shown student is one saved here that waits in the sync queue (marked "Pending sync").
  bool isQueued(const QString& studentId) const { return m_queuedIds.contains(studentId); }

  // Drops the list of this school and listens anew.
  void resubscribe();
  // The work behind the menu and the approve-all button, for callers that await it.
  static QCoro::Task<> approve(QPointer<StudentManagementPage> page, StudentProfile student);
  static QCoro::Task<int> approveAll(QPointer<StudentManagementPage> page);
  // After the dialog's "Delete": record, then login (failures ignored), then the audit entry.
  static QCoro::Task<bool> removeStudent(QPointer<StudentManagementPage> page, StudentProfile student);

 private:
  struct MenuEntry {
    StudentAction action;
    QString text;
    bool enabled = true;
  };
  struct Entry {
    StudentProfile student;
    QList<MenuEntry> actions;
  };

  void _buildDenied();
  void _build();
  void _queueRender();
  void _render();
  void _renderError(const QString& error);
  void _renderList(const QList<StudentProfile>& all);
  QWidget* _tile(const StudentProfile& student, bool queued);
  // The student's kept tile while the record (and whether it waits in the queue) is as it was, else a
  // new one.
  QWidget* _keptTile(const StudentProfile& student, bool queued);
  void _dropKeptTiles();
  // A student that waits in the queue has no cloud record yet to change, approve or delete.
  QList<MenuEntry> _menuEntries(const StudentProfile& student, bool queued) const;
  // Takes the queued students of the school once they are read.
  void _readQueued();
  void _run(const StudentProfile& student, StudentAction action);
  void _push(const QString& location, const QVariant& extra = {});
  kit::AsyncNotifier<QList<StudentProfile>>& _students();
  static QCoro::Task<> _confirmDelete(QPointer<StudentManagementPage> page, StudentProfile student);

  kit::ProviderContainer& m_container;
  QString m_schoolId;
  bool m_denied = false;
  bool m_renderQueued = false;
  bool m_approving = false;
  std::optional<QString> m_selectedClass;
  QString m_searchText;
  QStringList m_shownIds;
  QStringList m_sectionTitles;
  QList<Entry> m_entries;
  // The school's students saved here that wait in the sync queue, as last read; those the cloud list
  // does not hold yet are shown with it.
  QList<StudentProfile> m_queued;
  QSet<QString> m_queuedIds;  // of the students shown that are queued ones
  QMetaObject::Connection m_listening;
  kit::TimerHandle m_retry;

  QStackedLayout* m_views = nullptr;
  QWidget* m_loading = nullptr;
  QWidget* m_errorView = nullptr;
  AppIconView* m_errorIcon = nullptr;
  PageMessage* m_errorText = nullptr;
  CircularProgress* m_errorSpinner = nullptr;
  QWidget* m_emptyView = nullptr;
  PageMessage* m_emptyText = nullptr;
  QWidget* m_listView = nullptr;
  QWidget* m_approveHolder = nullptr;
  QWidget* m_approveButton = nullptr;
  QWidget* m_approveSpinner = nullptr;
  TextField* m_search = nullptr;
  SelectBox* m_classBox = nullptr;
  AppText* m_count = nullptr;
  QWidget* m_listHolder = nullptr;
  QVBoxLayout* m_list = nullptr;
  QWidget* m_listContent = nullptr;
  AppText* m_noMatch = nullptr;
  // Each student's tile as last built, kept while the record stays the same: typing in the search box
  // shows the tiles there are instead of building every tile again at each key.
  struct KeptTile {
    StudentProfile student;
    bool queued = false;
    QPointer<QWidget> tile;
  };
  QHash<QString, KeptTile> m_tiles;
  QWidget* m_tileShelf = nullptr;  // the hidden owner of kept tiles between two renders
};
