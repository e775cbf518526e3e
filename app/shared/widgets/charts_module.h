#pragma once

#include "shared/widgets/pie_chart_drawing.h"
#include "shared/widgets/series_chart_drawing.h"

#include <QString>

#include <optional>

// The charts module's exports, resolved once with the first chart made; all null with the reason
// (logged once) when the module cannot be opened.
struct ChartsModule {
  PieChartFactory createPie = nullptr;
  SeriesChartFactory createLine = nullptr;
  SeriesChartFactory createBar = nullptr;
  std::optional<QString> error;
};

const ChartsModule& chartsModule();
