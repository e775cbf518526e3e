#include "shared/widgets/pie_chart.h"

#include "core/logging/app_logger.h"
#include "core/platform/app_module.h"

#include <QVBoxLayout>

namespace {

struct ChartsModule {
  PieChartFactory createPie = nullptr;
  std::optional<QString> error;
};

ChartsModule openChartsModule() {
  const AppModuleSymbol create = resolveInAppModule(
      QStringLiteral("the charts module"), QString::fromLatin1(kChartsModuleFileName), kPieChartFactoryName);
  if (!create.address) return {.error = create.error};
  return {.createPie = reinterpret_cast<PieChartFactory>(create.address)};
}

const ChartsModule& chartsModule() {
  static const ChartsModule module = [] {
    ChartsModule opened = openChartsModule();
    if (opened.error)
      AppLogger::error(QStringLiteral("Charts are not available"), QStringLiteral("Charts"), *opened.error);
    return opened;
  }();
  return module;
}

}  // namespace

PieChart::PieChart(QWidget* parent) : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  if (const PieChartFactory create = chartsModule().createPie) {
    m_drawing = create(this);
    layout->addWidget(m_drawing->widget());
  }
}

void PieChart::setSlices(const QList<PieChartSlice>& slices, const PieChartLook& look) {
  if (m_drawing) m_drawing->setSlices(slices, look);
}

QList<PieChartSlice> PieChart::slices() const {
  return m_drawing ? m_drawing->slices() : QList<PieChartSlice>{};
}

std::optional<QString> PieChart::moduleError() {
  return chartsModule().error;
}
