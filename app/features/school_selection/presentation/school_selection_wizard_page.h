#pragma once

#include "core/school_context/domain/school.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

class BrandText;
class SchoolDiscoveryService;
class CommonPrimaryButton;
class PageMessage;
class QLineEdit;
class QStackedLayout;
class QVBoxLayout;
class StepDropdown;
namespace kit {
class ProviderContainer;
struct RouterState;
}

// Where a user chooses the school to work in: by free-text search or by walking state, district,
// tehsil and block. A picked school opens its preview, where the choice is confirmed; nothing is stored
// here. Open without sign-in.
class SchoolSelectionWizardPage : public QWidget {
  Q_OBJECT
 public:
  // What the page shows and has chosen; a step change clears every later step and the place results.
  struct State {
    std::optional<QString> state;
    std::optional<QString> district;
    std::optional<QString> tehsil;
    std::optional<QString> block;
    QList<School> placeResults;
    QList<School> searchResults;
    bool loadingPlaces = false;
    bool searching = false;
  };

  // `returnLocation`: where to continue once a school is chosen.
  SchoolSelectionWizardPage(kit::ProviderContainer& container, QString returnLocation, QWidget* parent = nullptr);
  static SchoolSelectionWizardPage* fromRoute(kit::ProviderContainer& container, const kit::RouterState& state);

  QString returnLocation() const { return m_returnLocation; }
  const State& state() const { return m_state; }
  QLineEdit* searchField() const { return m_searchField; }
  StepDropdown* stateStep() const { return m_steps[0]; }
  StepDropdown* districtStep() const { return m_steps[1]; }
  StepDropdown* tehsilStep() const { return m_steps[2]; }
  StepDropdown* blockStep() const { return m_steps[3]; }

  // Runs the free-text search of the search field (nothing under 2 characters).
  void _search();
  // Loads the place results once all four steps are chosen.
  void _loadSchools();
  // Opens the preview of `school`, which returns to this page's return location.
  void _pickSchool(const School& school);

 private:
  static QCoro::Task<> _runSearch(QPointer<SchoolSelectionWizardPage> page, const SchoolDiscoveryService& discovery,
                                  QString term, quint64 request);
  void _showSearch(std::optional<QList<School>> found, quint64 request);
  static QCoro::Task<> _runPlaces(QPointer<SchoolSelectionWizardPage> page, const SchoolDiscoveryService& discovery,
                                  QString state, QString district, QString tehsil, QString block, quint64 request);
  void _showPlaces(std::optional<QList<School>> found, quint64 request);
  void _chooseStep(int step, const QString& value);
  void _goHome();
  void _continue();

  void _refreshContinue();
  void _refreshSearch();
  void _refreshSteps();
  void _refreshPlaces();

  kit::ProviderContainer& m_container;
  QString m_returnLocation;
  State m_state;
  quint64 m_searchRequest = 0;
  quint64 m_placeRequest = 0;

  QWidget* m_continueCard = nullptr;
  BrandText* m_continueName = nullptr;
  BrandText* m_continuePlace = nullptr;
  QLineEdit* m_searchField = nullptr;
  CommonPrimaryButton* m_searchButton = nullptr;
  QWidget* m_searchResults = nullptr;
  StepDropdown* m_steps[4] = {};
  QWidget* m_places = nullptr;
  QStackedLayout* m_placeViews = nullptr;
  QWidget* m_placesLoading = nullptr;
  PageMessage* m_placesMessage = nullptr;
  QWidget* m_placesMessageBox = nullptr;
  QWidget* m_placeList = nullptr;
};
