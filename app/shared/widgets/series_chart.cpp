/*
 * Hosts a drawing made by a factory function and forwards values to it. Without a factory there is
 * no drawing: setValues then drops what it is given and values() is empty, so callers need no
 * check of their own.
 */
#include "shared/widgets/series_chart.h"

#include "shared/widgets/charts_module.h"

#include <QVBoxLayout>

SeriesChart::SeriesChart(SeriesChartFactory create, QWidget* parent) : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  if (create) {
    m_drawing = create(this);
    layout->addWidget(m_drawing->widget());
  }
}

void SeriesChart::setValues(const QList<double>& values, const SeriesChartLook& look) {
  if (m_drawing) m_drawing->setValues(values, look);
}

QList<double> SeriesChart::values() const {
  return m_drawing ? m_drawing->values() : QList<double>{};
}

LineChart::LineChart(QWidget* parent) : SeriesChart(chartsModule().createLine, parent) {}

BarChart::BarChart(QWidget* parent) : SeriesChart(chartsModule().createBar, parent) {}
