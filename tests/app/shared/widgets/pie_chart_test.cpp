// The charts module: the application library starts without the chart library (and without the other
// libraries whose kinds open on first use), and the first chart made opens the module and draws.
#include "shared/widgets/pie_chart.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include "support/app_library.h"

namespace {

bool mappedIntoProcess(const QString& library) {
  QFile maps(QStringLiteral("/proc/self/maps"));
  return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(library.toUtf8());
}

TEST(ChartsModule, TheApplicationLibraryStartsWithoutTheLibrariesOpenedOnFirstUse) {
  const QString app = lumora::test::appLibraryPath();
  ASSERT_TRUE(QFile::exists(app)) << app.toStdString();
  const QString loaded = lumora::test::lddListing(app);
  ASSERT_TRUE(loaded.contains(QStringLiteral("libQt6Widgets"))) << loaded.toStdString();
  for (const char* library :
       {"libQt6Charts", "libQt6OpenGL", "libQt6Pdf", "libpoppler", "libmpv", "libQt6WebEngine"}) {
    EXPECT_FALSE(loaded.contains(QString::fromLatin1(library))) << library;
  }
}

TEST(ChartsModule, TheFirstChartOpensTheModuleAndItsSectionsAreReadBackFromTheDrawing) {
  PieChart chart;
  ASSERT_TRUE(chart.isDrawn()) << PieChart::moduleError().value_or(QString()).toStdString();
  EXPECT_EQ(PieChart::moduleError(), std::nullopt);
  EXPECT_TRUE(mappedIntoProcess(QStringLiteral("libQt6Charts")));
  EXPECT_TRUE(chart.slices().isEmpty());

  const PieChartLook look{.background = Qt::white, .border = Qt::white, .labelColor = Qt::black, .size = 0.9};
  const QList<PieChartSlice> two{{"CCTV", 2048, QColor(0x1976D2)}, {"Docs", 100, QColor(0xF57C00)}};
  chart.setSlices(two, look);
  EXPECT_EQ(chart.slices(), two);
  // New sections replace the old ones.
  const QList<PieChartSlice> one{{"Empty", 1, QColor(0xBDBDBD)}};
  chart.setSlices(one, look);
  EXPECT_EQ(chart.slices(), one);
  // A second chart is drawn by the module already open.
  PieChart second;
  EXPECT_TRUE(second.isDrawn());
}

}  // namespace
