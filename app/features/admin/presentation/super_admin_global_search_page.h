#pragma once

#include "core/school_context/domain/school.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

namespace kit {
class ProviderContainer;
}
class AppButton;
class AppText;
class QComboBox;
class QLineEdit;
class QVBoxLayout;
class SchoolDiscoveryService;

// Finds a school anywhere, by a piece of its name or codes or by its place (state, district, tehsil),
// and makes the chosen one the device's selected school. Shown at "/admin/reports".
class SuperAdminGlobalSearchPage : public QWidget {
  Q_OBJECT
 public:
  explicit SuperAdminGlobalSearchPage(kit::ProviderContainer& container, QWidget* parent = nullptr);

  // The listed schools of the tehsil, in any block, sorted by name.
  static QCoro::Task<QList<School>> placeSearch(const SchoolDiscoveryService& service, QString state,
                                                QString district, QString tehsil);

  // Runs one search (the Search button and Enter in the field).
  void _search();

  QLineEdit* queryField() const { return m_query; }
  QComboBox* stateBox() const { return m_state; }
  QComboBox* districtBox() const { return m_district; }
  QComboBox* tehsilBox() const { return m_tehsil; }
  AppButton* searchButton() const { return m_searchButton; }
  const QList<School>& results() const { return m_results; }
  bool isSearching() const { return m_searching; }
  // The red message of the last failed search; empty after a search that worked.
  QString errorText() const;
  // Chooses `school` as a tap on its card does.
  void choose(const School& school);

 private:
  static QCoro::Task<> _run(QPointer<SuperAdminGlobalSearchPage> page, QCoro::Task<QList<School>> search);
  static QCoro::Task<> _select(QPointer<SuperAdminGlobalSearchPage> page, kit::ProviderContainer* container,
                               School school);
  std::optional<QString> _chosen(const QComboBox* box) const;
  void _stateChosen();
  void _districtChosen();
  void _setSearching(bool searching);
  void _showResults();

  kit::ProviderContainer& m_container;
  QLineEdit* m_query = nullptr;
  QComboBox* m_state = nullptr;
  QComboBox* m_district = nullptr;
  QComboBox* m_tehsil = nullptr;
  AppButton* m_searchButton = nullptr;
  AppText* m_error = nullptr;
  QVBoxLayout* m_resultArea = nullptr;
  QWidget* m_resultContent = nullptr;
  QList<School> m_results;
  bool m_searching = false;
};
