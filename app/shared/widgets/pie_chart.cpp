/*
 * Hosts a drawing made by the charts module and forwards the slices to it. Without a factory
 * m_drawing stays null and the widget is empty.
 */
#include "shared/widgets/pie_chart.h"

#include "shared/widgets/charts_module.h"

#include <QVBoxLayout>

PieChart::PieChart(QWidget* parent) : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  if (const PieChartFactory create = chartsModule().createPie) {
    m_drawing = create(this);
    layout->addWidget(m_drawing->widget());
  }
}

// Slices set without a drawing are dropped, not kept for later.
void PieChart::setSlices(const QList<PieChartSlice>& slices, const PieChartLook& look) {
  if (m_drawing) m_drawing->setSlices(slices, look);
}

QList<PieChartSlice> PieChart::slices() const {
  return m_drawing ? m_drawing->slices() : QList<PieChartSlice>{};
}

std::optional<QString> PieChart::moduleError() {
  return chartsModule().error;
}
