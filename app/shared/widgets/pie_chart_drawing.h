#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QString>

class QWidget;

// What the application and the charts module (app/modules/charts, built as libapp_charts.so beside the
// application library) share. The module holds the chart library and the OpenGL libraries it brings, so
// they load with the first chart shown instead of with every start. Everything here is inline: the
// module does not link the application library.

struct PieChartSlice {
  QString title;
  double value = 0;
  QColor color;
  friend bool operator==(const PieChartSlice&, const PieChartSlice&) = default;
};

// How the sections are drawn: their titles on them, a border between them, on the given background.
struct PieChartLook {
  QColor background;
  QColor border;
  QColor labelColor;
  QFont labelFont;
  // The pie's diameter as a share of the smaller side of the view.
  double size = 0.7;
};

// A pie chart drawn by the module. widget() is the drawing itself (owned by its parent, and deleting it
// deletes this); slices() reads back what the chart holds.
class PieChartDrawing {
 public:
  virtual ~PieChartDrawing() = default;
  virtual QWidget* widget() = 0;
  virtual void setSlices(const QList<PieChartSlice>& slices, const PieChartLook& look) = 0;
  virtual QList<PieChartSlice> slices() const = 0;
};

// The module's one export: a new drawing under `parent`.
using PieChartFactory = PieChartDrawing* (*)(QWidget* parent);
inline constexpr char kPieChartFactoryName[] = "lumora_charts_create_pie";
inline constexpr char kChartsModuleFileName[] = "libapp_charts.so";
