/*
 * Resolves the three chart factories from a separately loaded module on first use and keeps the
 * result, good or bad, for the rest of the run.
 */
#include "shared/widgets/charts_module.h"

#include "core/logging/app_logger.h"
#include "core/platform/app_module.h"

namespace {

ChartsModule openChartsModule() {
  const QString what = QStringLiteral("the charts module");
  const QString file = QString::fromLatin1(kChartsModuleFileName);
  const AppModuleSymbol pie = resolveInAppModule(what, file, kPieChartFactoryName);
  // The first failure returns only its error, so the factories are either all set or all null.
  if (!pie.address) return {.error = pie.error};
  const AppModuleSymbol line = resolveInAppModule(what, file, kLineChartFactoryName);
  if (!line.address) return {.error = line.error};
  const AppModuleSymbol bar = resolveInAppModule(what, file, kBarChartFactoryName);
  if (!bar.address) return {.error = bar.error};
  // Nothing checks these casts: the exported functions must match the factory types exactly.
  return {.createPie = reinterpret_cast<PieChartFactory>(pie.address),
          .createLine = reinterpret_cast<SeriesChartFactory>(line.address),
          .createBar = reinterpret_cast<SeriesChartFactory>(bar.address)};
}

}  // namespace

const ChartsModule& chartsModule() {
  // The static is initialised once, even with several threads calling, so a failure is logged once
  // and not retried.
  static const ChartsModule module = [] {
    ChartsModule opened = openChartsModule();
    if (opened.error)
      AppLogger::error(QStringLiteral("Charts are not available"), QStringLiteral("Charts"), *opened.error);
    return opened;
  }();
  return module;
}
