#pragma once

#include "core/school_context/domain/school.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

class CommonPrimaryButton;
class SchoolDiscoveryService;
class QLineEdit;
class StepDropdown;
namespace kit {
class ProviderContainer;
}

// A visitor looks a school up by name, or by state and district with block and village filters, and
// opens its preview. Open without sign-in.
class PublicSchoolFinderPage : public QWidget {
  Q_OBJECT
 public:
  struct State {
    std::optional<QString> state;
    std::optional<QString> district;
    QString blockFilter;
    QString villageFilter;
    QList<School> results;
    bool searching = false;
  };

  explicit PublicSchoolFinderPage(kit::ProviderContainer& container, QWidget* parent = nullptr);

  const State& state() const { return m_state; }
  QLineEdit* nameField() const { return m_name; }
  StepDropdown* stateList() const { return m_stateList; }
  StepDropdown* districtList() const { return m_districtList; }
  QLineEdit* blockField() const { return m_block; }
  QLineEdit* villageField() const { return m_village; }

  // By name when at least 2 characters are typed, else the schools of the chosen district narrowed by the
  // block; then the village filter.
  void _search();

  // Keeps the schools whose village contains `filter`, ignoring letter case; all when it is empty.
  static QList<School> filterByVillage(QList<School> schools, const QString& filter);
  // Keeps the schools whose block contains the trimmed `filter`, ignoring letter case; all when it is empty.
  static QList<School> filterByBlock(QList<School> schools, const QString& filter);

 private:
  static QCoro::Task<> _runSearch(QPointer<PublicSchoolFinderPage> page, const SchoolDiscoveryService& discovery,
                                  QString name,
                                  std::optional<QString> state, std::optional<QString> district, QString block,
                                  QString village, quint64 request);
  void _showResults(std::optional<QList<School>> found, QString village, quint64 request);
  void _refreshLists();
  void _refreshResults();
  void _open(const School& school);

  kit::ProviderContainer& m_container;
  State m_state;
  quint64 m_request = 0;
  QLineEdit* m_name = nullptr;
  StepDropdown* m_stateList = nullptr;
  StepDropdown* m_districtList = nullptr;
  QLineEdit* m_block = nullptr;
  QLineEdit* m_village = nullptr;
  CommonPrimaryButton* m_searchButton = nullptr;
  QWidget* m_results = nullptr;
};
