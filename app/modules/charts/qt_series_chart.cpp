// The charts module's line and bar charts: one series over x = 0, 1, 2 ..., with a value axis from 0 to
// a little above the largest value (so a flat series of zeros still has an axis to stand on).
#include "shared/widgets/series_chart_drawing.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QLineSeries>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

namespace {

// Leaves a tenth of headroom and rounds up to a whole number: 3, 42, 10 gives 42 * 1.1 = 46.2, so
// 47. The search starts at 0, so an empty list, zeros or negative values give 1.
double axisTop(const QList<double>& values) {
  double top = 0;
  for (double v : values) top = std::max(top, v);
  return top <= 0 ? 1.0 : std::ceil(top * 1.1);
}

void styleAxis(QAbstractAxis* axis, const SeriesChartLook& look) {
  axis->setLabelsColor(look.axisColor);
  axis->setLabelsFont(look.axisFont);
  axis->setLinePenColor(look.axisColor);
  // The grid takes the axis colour at alpha 40 of 255, so it stays fainter than the axis line.
  axis->setGridLineColor(QColor(look.axisColor.red(), look.axisColor.green(), look.axisColor.blue(), 40));
}

QChart* plainChart() {
  auto* chart = new QChart;
  chart->legend()->hide();
  chart->setBackgroundPen(Qt::NoPen);
  chart->setBackgroundRoundness(0);
  chart->setMargins(QMargins(0, 0, 0, 0));
  chart->setAnimationOptions(QChart::NoAnimation);
  return chart;
}

// The part both kinds share: the value axis, the background and the order of an update. A subclass
// adds its own series and bottom axis in its constructor, when m_y is already in the chart, and
// refills them in draw(). The chart takes ownership of series and axes once they are added.
class QtSeriesChart : public QChartView, public SeriesChartDrawing {
 public:
  explicit QtSeriesChart(QWidget* parent) : QChartView(plainChart(), parent) {
    setRenderHint(QPainter::Antialiasing);
    setFrameShape(QFrame::NoFrame);
    chart()->addAxis(m_y, Qt::AlignLeft);
  }

  QWidget* widget() override { return this; }

  void setValues(const QList<double>& values, const SeriesChartLook& look) override {
    // The range has to be set before the rounding, which works on the current range and may widen
    // it.
    m_y->setRange(0, axisTop(values));
    // Round steps (0, 5, 10 ...) instead of fifths of the top value.
    m_y->applyNiceNumbers();
    m_y->setLabelFormat(QStringLiteral("%.0f"));
    styleAxis(m_y, look);
    draw(values, look);
    chart()->setBackgroundBrush(look.background);
    setBackgroundBrush(look.background);
  }

 protected:
  // Called on every setValues(), so it must replace the former values, not add to them.
  virtual void draw(const QList<double>& values, const SeriesChartLook& look) = 0;

  QValueAxis* m_y = new QValueAxis;
};

class QtLineChart : public QtSeriesChart {
 public:
  explicit QtLineChart(QWidget* parent) : QtSeriesChart(parent) {
    chart()->addSeries(m_series);
    chart()->addAxis(m_x, Qt::AlignBottom);
    // A series can be attached only to axes its chart already holds, so this follows addSeries and
    // addAxis.
    m_series->attachAxis(m_x);
    m_series->attachAxis(m_y);
    m_x->setLabelFormat(QStringLiteral("%d"));
  }

 private:
  void draw(const QList<double>& values, const SeriesChartLook& look) override {
    m_series->clear();
    for (qsizetype i = 0; i < values.size(); ++i) m_series->append(static_cast<double>(i), values[i]);
    // One tick per point: five values give 0 to 4 with five ticks, all on whole numbers. With no
    // value or one, the range stays 0 to 1 with two ticks, so it never has zero width.
    m_x->setRange(0, std::max<qsizetype>(1, values.size() - 1));
    m_x->setTickCount(static_cast<int>(std::max<qsizetype>(2, values.size())));
    styleAxis(m_x, look);
    QPen pen(look.color);
    pen.setWidth(3);
    m_series->setPen(pen);
    m_series->setPointsVisible(true);
  }

  QList<double> values() const override {
    QList<double> out;
    for (const QPointF& point : m_series->points()) out << point.y();
    return out;
  }

  QLineSeries* m_series = new QLineSeries;
  QValueAxis* m_x = new QValueAxis;
};

class QtBarChart : public QtSeriesChart {
 public:
  explicit QtBarChart(QWidget* parent) : QtSeriesChart(parent) {
    chart()->addSeries(m_series);
    chart()->addAxis(m_x, Qt::AlignBottom);
    m_series->attachAxis(m_x);
    m_series->attachAxis(m_y);
  }

 private:
  void draw(const QList<double>& values, const SeriesChartLook& look) override {
    m_series->clear();
    // The categories are emptied too; otherwise a shorter list would keep the surplus places of
    // the longer one before it.
    m_x->clear();
    auto* set = new QBarSet(QString());
    QStringList xs;
    for (qsizetype i = 0; i < values.size(); ++i) {
      *set << values[i];
      xs << QString::number(i);
    }
    set->setColor(look.color);
    set->setBorderColor(look.color);
    m_series->append(set);
    m_x->append(xs);
    styleAxis(m_x, look);
  }

  QList<double> values() const override {
    QList<double> out;
    const QList<QBarSet*> sets = m_series->barSets();
    // Until the first setValues() the series has no bar set to read.
    if (sets.isEmpty()) return out;
    for (int i = 0; i < sets.front()->count(); ++i) out << sets.front()->at(i);
    return out;
  }

  QBarSeries* m_series = new QBarSeries;
  QBarCategoryAxis* m_x = new QBarCategoryAxis;
};

}  // namespace

extern "C" Q_DECL_EXPORT SeriesChartDrawing* lumora_charts_create_line(QWidget* parent) {
  return new QtLineChart(parent);
}

extern "C" Q_DECL_EXPORT SeriesChartDrawing* lumora_charts_create_bar(QWidget* parent) {
  return new QtBarChart(parent);
}
