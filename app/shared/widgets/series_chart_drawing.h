#pragma once

#include <QColor>
#include <QFont>
#include <QList>

class QWidget;

// What the application and the charts module share for the line and the bar chart (see
// pie_chart_drawing.h: everything here is inline, the module does not link the application library).

// How a series is drawn: one colour for the line or every bar, the axes in `axisColor`.
struct SeriesChartLook {
  QColor background;
  QColor color;
  QColor axisColor;
  QFont axisFont;
};

// One series over x = 0, 1, 2 ... drawn by the module, as a line through its points or as bars.
// widget() is the drawing itself (owned by its parent, and deleting it deletes this).
class SeriesChartDrawing {
 public:
  virtual ~SeriesChartDrawing() = default;
  virtual QWidget* widget() = 0;
  virtual void setValues(const QList<double>& values, const SeriesChartLook& look) = 0;
  // The y values the chart holds, in x order.
  virtual QList<double> values() const = 0;
};

using SeriesChartFactory = SeriesChartDrawing* (*)(QWidget* parent);
inline constexpr char kLineChartFactoryName[] = "lumora_charts_create_line";
inline constexpr char kBarChartFactoryName[] = "lumora_charts_create_bar";
