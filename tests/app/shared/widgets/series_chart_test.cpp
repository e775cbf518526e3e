// The line and the bar chart of the charts module: drawn by the module, their values read back from the
// drawing, and new values replacing the old ones (a bar chart left holding its first bars would show a
// stale trend after a refresh).
#include "shared/widgets/series_chart.h"

#include <gtest/gtest.h>

namespace {

template <class Chart>
void drawsAndReplaces() {
  Chart chart;
  ASSERT_TRUE(chart.isDrawn());
  EXPECT_TRUE(chart.values().isEmpty());
  const SeriesChartLook look{.background = Qt::white, .color = Qt::darkGreen, .axisColor = Qt::gray};
  chart.setValues({0, 0, 0, 0.3, 0, 0.95}, look);
  EXPECT_EQ(chart.values(), (QList<double>{0, 0, 0, 0.3, 0, 0.95}));
  chart.setValues({12, 15, 11}, look);
  EXPECT_EQ(chart.values(), (QList<double>{12, 15, 11}));
  chart.setValues({}, look);
  EXPECT_TRUE(chart.values().isEmpty());
}

TEST(SeriesChart, TheLineChartReadsBackItsPointsAndNewOnesReplaceThem) {
  drawsAndReplaces<LineChart>();
}

TEST(SeriesChart, TheBarChartReadsBackItsBarsAndNewOnesReplaceThem) {
  drawsAndReplaces<BarChart>();
}

}  // namespace
