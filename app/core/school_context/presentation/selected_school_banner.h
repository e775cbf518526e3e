#pragma once

#include "core/school_context/domain/school.h"

#include <QString>
#include <QWidget>

#include <optional>

class AppTextButton;
class BrandText;
namespace kit {
class ProviderContainer;
}

// The device's selected school with a button to choose another. Takes no space while no school is
// selected (loading, failed or none). The button replaces the current page with the school selection,
// which leads back to `returnLocation` once a school is confirmed.
class SelectedSchoolBanner : public QWidget {
  Q_OBJECT
 public:
  SelectedSchoolBanner(kit::ProviderContainer& container, QString returnLocation, QWidget* parent = nullptr);

  QString returnLocation() const { return m_returnLocation; }
  // The school shown, or none while the banner is empty.
  const std::optional<School>& school() const { return m_school; }
  // "<district> • UDISE: <code>", or "<district> • <school code>" without a UDISE code.
  static QString detailLine(const School& school);
  AppTextButton* changeButton() const { return m_change; }

 private:
  void _refresh();
  void _changeSchool();

  kit::ProviderContainer& m_container;
  QString m_returnLocation;
  std::optional<School> m_school;
  QWidget* m_card = nullptr;
  BrandText* m_name = nullptr;
  BrandText* m_detail = nullptr;
  AppTextButton* m_change = nullptr;
};
