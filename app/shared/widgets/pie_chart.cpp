#include "shared/widgets/pie_chart.h"

#include "core/logging/app_logger.h"

#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QVBoxLayout>

#include <dlfcn.h>

namespace {

struct ChartsModule {
  PieChartFactory createPie = nullptr;
  std::optional<QString> error;
};

// The module lies beside the application library (the data folder of the program, or of the tests'
// build), found through the address of this code. It stays loaded: its drawings run its code until
// the process ends.
ChartsModule openChartsModule() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<const void*>(&openChartsModule), &info) == 0 || !info.dli_fname) {
    return {.error = QStringLiteral("the application library's folder is unknown")};
  }
  const QString path = QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absoluteDir().filePath(
      QString::fromLatin1(kChartsModuleFileName));
  QLibrary library(path);
  if (!library.load()) {
    return {.error = QStringLiteral("the charts module %1 could not be loaded: %2").arg(path, library.errorString())};
  }
  auto create = reinterpret_cast<PieChartFactory>(library.resolve(kPieChartFactoryName));
  if (!create) {
    return {.error = QStringLiteral("the charts module %1 has no function %2")
                         .arg(path, QString::fromLatin1(kPieChartFactoryName))};
  }
  return {.createPie = create};
}

const ChartsModule& chartsModule() {
  static const ChartsModule module = [] {
    ChartsModule opened = openChartsModule();
    if (opened.error) AppLogger::error(QStringLiteral("Charts are not available"), QStringLiteral("Charts"), *opened.error);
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
