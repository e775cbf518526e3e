#pragma once

#include "features/academic_planning/domain/syllabus_state.h"
#include "shared/widgets/page_column.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

class AppButton;
class AppText;
class MetricChip;
class ProgressLine;
class QCheckBox;

// What the syllabus tab shows; the page gathers it from the content scan and the plan.
struct SyllabusPanelData {
  int scannedChapters = 0;
  std::optional<QString> scannedPath{};
  std::optional<QString> errorMessage{};
  bool scanning = false;
  SyllabusState state{};
  // Whether the session may change the plan: generating it and ticking chapters.
  bool editable = true;
};

struct SyllabusPanelActions {
  std::function<void()> scan;
  std::function<void()> generate;
  std::function<void(const QString& chapterPath)> markComplete;
};

// The syllabus tab: the plan's progress figures, the scan and generate buttons, and one row per planned
// chapter with a box that marks it taught. It keeps nothing of its own: the page hands it every value.
class SyllabusPanel : public PageColumn {
  Q_OBJECT
 public:
  explicit SyllabusPanel(SyllabusPanelActions actions, QWidget* parent = nullptr);

  void setData(SyllabusPanelData data);
  const SyllabusPanelData& data() const { return m_data; }

  // The panel's parts, for tests and pictures.
  QString percentText() const;
  ProgressLine* progressBar() const { return m_progress; }
  // The figure tiles: scanned chapters, scheduled, completed, periods needed.
  QList<MetricChip*> metrics() const { return m_metrics; }
  AppButton* scanButton() const { return m_scan; }
  AppButton* generateButton() const { return m_generate; }
  // The card shown while the plan is empty, or null.
  AppText* emptyText() const { return m_empty; }
  QList<QCheckBox*> chapterBoxes() const { return m_boxes; }

 private:
  void _rebuild();

  SyllabusPanelActions m_actions;
  SyllabusPanelData m_data;
  AppText* m_percent = nullptr;
  ProgressLine* m_progress = nullptr;
  QList<MetricChip*> m_metrics;
  AppButton* m_scan = nullptr;
  AppButton* m_generate = nullptr;
  AppText* m_empty = nullptr;
  QList<QCheckBox*> m_boxes;
};
