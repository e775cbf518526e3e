#pragma once

#include "core/auth/domain/app_user.h"
#include "core/school_context/domain/school.h"
#include "features/schools/domain/school_list_filter.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QWidget>

#include <optional>

namespace kit {
class ProviderContainer;
}

class AppText;
class PageMessage;
class QStackedLayout;
class QVBoxLayout;
class SelectBox;
class TextField;

struct SchoolManagementPageOptions {
  // Inside the super-administrator console: the console draws app bar and drawer.
  bool inConsole = false;
};

// The schools of the system: the super administrator adds, views, edits, activates, deactivates and
// deletes them here; NGO administrators and principals see the schools within their reach, read-only.
// A wide window shows a table, a narrow one cards.
class SchoolManagementPage : public QWidget {
  Q_OBJECT
 public:
  using Options = SchoolManagementPageOptions;
  static constexpr int kTableMinWidth = 900;
  static constexpr int kSoftDeleteNoticeMs = 6000;

  enum class SchoolAction { view, edit, toggleStatus, remove };

  explicit SchoolManagementPage(kit::ProviderContainer& container, Options options = {}, QWidget* parent = nullptr);

  const Options& options() const { return m_options; }
  bool accessDenied() const { return m_denied; }
  // Whether the schools are shown as the table (else as cards).
  bool showsTable() const { return m_table; }
  // The ids of the schools shown, in order.
  QStringList shownSchoolIds() const { return m_shownIds; }
  // The count line as shown ("3 schools"), empty while nothing is listed.
  QString countText() const;
  // The text shown in place of the list (error, no schools), or empty.
  QString messageText() const;
  bool isLoading() const;

  TextField* searchField() const { return m_search; }
  SelectBox* stateBox() const { return m_stateBox; }
  SelectBox* districtBox() const { return m_districtBox; }
  SelectBox* statusBox() const { return m_statusBox; }
  // The app bar's add button (the super administrator's only), or null.
  QWidget* addButton() const { return m_addButton; }
  // The widget of the school's card or table row, or null.
  QWidget* entryOf(const QString& schoolId) const;
  // What the school's entry offers: a card's menu entries or eye button ("View"), a row's button
  // tooltips, in order and in the language of the moment.
  QStringList actionsOf(const QString& schoolId) const;
  // As choosing `action` on the school's entry; false when the entry does not offer it.
  bool trigger(const QString& schoolId, SchoolAction action);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  struct Entry {
    QString schoolId;
    QWidget* widget = nullptr;
    // By action: the text the entry shows for it (empty when not offered).
    QList<std::pair<SchoolAction, QString>> actions;
  };

  void _buildDenied();
  void _build();
  QWidget* _buildFilterBar();
  void _queueRender();
  void _render();
  void _syncFilterBar();
  QList<School> _visibleSchools(const QList<School>& all) const;
  QWidget* _cards(const QList<School>& schools, bool superAdmin);
  QWidget* _table(const QList<School>& schools, bool superAdmin);
  QList<std::pair<SchoolAction, QString>> _menuEntries(const School& school, bool superAdmin) const;
  void _setFilter(const SchoolListFilter& filter);
  void _open(const QString& location);
  void _run(const School& school, SchoolAction action);
  bool _wide() const;

  static QCoro::Task<> _setStatus(QPointer<SchoolManagementPage> page, School school, SchoolStatus status,
                                  std::optional<QVariantMap> metadata);
  static QCoro::Task<> _delete(QPointer<SchoolManagementPage> page, School school);
  static QCoro::Task<> _deleteForever(QPointer<SchoolManagementPage> page, School school);

  kit::ProviderContainer& m_container;
  Options m_options;
  bool m_denied = false;
  bool m_table = false;
  bool m_renderQueued = false;
  QStringList m_shownIds;
  QList<Entry> m_entries;
  QList<School> m_lastSchools;

  TextField* m_search = nullptr;
  SelectBox* m_stateBox = nullptr;
  SelectBox* m_districtBox = nullptr;
  SelectBox* m_statusBox = nullptr;
  QWidget* m_addButton = nullptr;
  AppText* m_count = nullptr;
  QStackedLayout* m_views = nullptr;
  QWidget* m_loading = nullptr;
  QWidget* m_messageBox = nullptr;
  PageMessage* m_message = nullptr;
  QWidget* m_emptyAdd = nullptr;
  QWidget* m_listHolder = nullptr;
  QVBoxLayout* m_list = nullptr;
  QWidget* m_listContent = nullptr;
};
