#pragma once

#include "shared/widgets/pie_chart_drawing.h"

#include <QWidget>

#include <optional>

// A pie chart of the given sections. The drawing comes from the charts module, opened with the first
// chart made; when the module cannot be opened the chart stays an empty area of its size, and the
// reason is logged once.
class PieChart : public QWidget {
  Q_OBJECT
 public:
  explicit PieChart(QWidget* parent = nullptr);

  void setSlices(const QList<PieChartSlice>& slices, const PieChartLook& look);
  // What the drawing holds; empty without one.
  QList<PieChartSlice> slices() const;
  bool isDrawn() const { return m_drawing != nullptr; }

  // Why the charts module could not be opened; nothing once it is open (the first call opens it).
  static std::optional<QString> moduleError();

 private:
  PieChartDrawing* m_drawing = nullptr;
};
