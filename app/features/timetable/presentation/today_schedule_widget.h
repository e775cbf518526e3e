#pragma once

#include <QWidget>

namespace kit {
class ProviderContainer;
}
class AppChip;
class QVBoxLayout;

// The live class's periods of today on a small card: the running one marked "NOW", the finished ones
// ticked off, the assembly left out. It shows the moment of its last build: it follows today's schedule
// and the current period, and starts no timer of its own.
class TodayScheduleWidget : public QWidget {
  Q_OBJECT
 public:
  explicit TodayScheduleWidget(kit::ProviderContainer& container, QWidget* parent = nullptr);

  // The header's "NOW: " pill, or null while no period runs.
  AppChip* nowPill() const { return m_nowPill; }

 private:
  void _rebuild();

  kit::ProviderContainer& m_container;
  QVBoxLayout* m_column = nullptr;
  QVBoxLayout* m_rows = nullptr;
  QWidget* m_header = nullptr;
  AppChip* m_nowPill = nullptr;
};
