// The charts module: pie charts drawn with Qt Charts. It is opened by the application when the first
// chart is made (shared/widgets/pie_chart.cpp), so Qt Charts and the OpenGL libraries it needs are no
// part of the program's start.
#include "shared/widgets/pie_chart_drawing.h"

#include <QChart>
#include <QChartView>
#include <QPieSeries>
#include <QPieSlice>

namespace {

class QtPieChart : public QChartView, public PieChartDrawing {
 public:
  // The view is made with its chart: a view made without one makes a chart of its own, which setChart
  // would leave behind.
  explicit QtPieChart(QWidget* parent) : QtPieChart(new QPieSeries, parent) {}

  QWidget* widget() override { return this; }

  void setSlices(const QList<PieChartSlice>& slices, const PieChartLook& look) override {
    m_series->clear();
    for (const PieChartSlice& part : slices) {
      QPieSlice* slice = m_series->append(part.title, part.value);
      slice->setColor(part.color);
      slice->setBorderColor(look.border);
      slice->setLabelVisible(true);
      slice->setLabelPosition(QPieSlice::LabelInsideHorizontal);
      slice->setLabelColor(look.labelColor);
      slice->setLabelFont(look.labelFont);
    }
    m_series->setPieSize(look.size);
    // The chart stands on the background it is given, not on the view's window colour.
    chart()->setBackgroundBrush(look.background);
    setBackgroundBrush(look.background);
  }

  QList<PieChartSlice> slices() const override {
    QList<PieChartSlice> out;
    for (QPieSlice* slice : m_series->slices()) out.append({slice->label(), slice->value(), slice->color()});
    return out;
  }

 private:
  QtPieChart(QPieSeries* series, QWidget* parent) : QChartView(chartOf(series), parent), m_series(series) {
    setRenderHint(QPainter::Antialiasing);
    setFrameShape(QFrame::NoFrame);
  }

  static QChart* chartOf(QPieSeries* series) {
    auto* chart = new QChart;
    chart->addSeries(series);
    chart->legend()->hide();
    chart->setBackgroundPen(Qt::NoPen);
    chart->setBackgroundRoundness(0);
    chart->setMargins(QMargins(0, 0, 0, 0));
    chart->setAnimationOptions(QChart::NoAnimation);
    return chart;
  }

  QPieSeries* m_series;
};

}  // namespace

extern "C" Q_DECL_EXPORT PieChartDrawing* lumora_charts_create_pie(QWidget* parent) {
  return new QtPieChart(parent);
}
