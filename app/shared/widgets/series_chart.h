#pragma once

#include "shared/widgets/series_chart_drawing.h"

#include <QWidget>

// One series of values over x = 0, 1, 2 ..., drawn by the charts module like PieChart (an empty area of
// its size when the module cannot be opened). LineChart joins the points with one line, BarChart draws
// a bar per value.
class SeriesChart : public QWidget {
  Q_OBJECT
 public:
  void setValues(const QList<double>& values, const SeriesChartLook& look);
  // What the drawing holds; empty without one.
  QList<double> values() const;
  bool isDrawn() const { return m_drawing != nullptr; }

 protected:
  SeriesChart(SeriesChartFactory create, QWidget* parent);

 private:
  SeriesChartDrawing* m_drawing = nullptr;
};

class LineChart : public SeriesChart {
  Q_OBJECT
 public:
  explicit LineChart(QWidget* parent = nullptr);
};

class BarChart : public SeriesChart {
  Q_OBJECT
 public:
  explicit BarChart(QWidget* parent = nullptr);
};
