#pragma once

#include "features/academic_planning/domain/academic_year.h"

#include <QWidget>

namespace kit {
class ProviderContainer;
}
class AppDialog;
class AcademicYearNotifier;
class QVBoxLayout;

// "/academic_year": the school year's first and last day, holidays and exam periods, each change
// saved as a whole new year; the page shows the year in force and follows it.
class AcademicYearPage : public QWidget {
  Q_OBJECT
 public:
  explicit AcademicYearPage(kit::ProviderContainer& container, QWidget* parent = nullptr);

  // The pickers and the dialog the page's buttons open.
  AppDialog* openStartPicker();
  AppDialog* openEndPicker();
  AppDialog* openHolidayPicker();
  AppDialog* openExamDialog();

 private:
  void _rebuild();
  QWidget* _figuresCard(const AcademicYear& year);
  QWidget* _sessionCard(const AcademicYear& year);
  QWidget* _holidayCard(const AcademicYear& year);
  QWidget* _examCard(const AcademicYear& year);
  // The start or the end day's picker: two years back to three on from the shown day's year.
  AppDialog* _openSessionPicker(kit::LocalDateTime AcademicYear::*day);
  void _save(AcademicYear year);

  kit::ProviderContainer& m_container;
  AcademicYearNotifier& m_notifier;
  QWidget* m_body = nullptr;
};
