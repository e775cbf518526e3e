/*
 * Checks how the display mode is chosen from a stored setting or the window width, which sizes and
 * text scales follow from the mode, and what page padding, contrast colours, theme styles and
 * Devanagari shaping come out. Tests that depend on the stored mode derive from a fixture that
 * empties the settings box first, because the mode lookup reads that box on the way. The size,
 * font and clamp tables pass the mode in directly, so they need no settings. Each table pairs a
 * case struct with one parameterised body and a list of expected values.
 */
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/ui/contrast_utils.h"
#include "core/ui/page_layout.h"
#include "core/ui/ui_scale.h"
#include "core/ui/ui_scale_wrapper.h"
#include "kit/box_store.h"
#include "support/test_util.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QLabel>
#include <QRawFont>
#include <QTextLayout>

#include <gtest/gtest.h>

namespace {

// The box store is one instance shared by the whole process, so it is initialised again and its
// settings cleared before each test. Without that, a mode stored by one test would decide the
// outcome of the next.
class SettingsFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    kit::BoxStore::instance().init(lumora::test::freshDir(QStringLiteral("boxes")));
    settings().clear();
  }
  // The box name and the key used in the tests must match what the mode lookup reads, or a stored
  // mode would go unnoticed.
  static kit::Box& settings() { return kit::BoxStore::instance().openBox(QStringLiteral("settings")); }
};

struct ModeCase {
  const char* stored;  // nullptr: nothing stored
  int width;
  UiDisplayMode expected;
};

class UiScaleModeTest : public SettingsFixture, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(UiScaleModeTest, StoredModeWinsElseWidthDecides) {
  const ModeCase c = GetParam();
  // The pointer is tested, not the text: only nullptr leaves the key absent, and any other value
  // is really written to the box.
  if (c.stored) settings().put(QStringLiteral("ui_display_mode"), QString::fromLatin1(c.stored));
  EXPECT_EQ(UiScale::modeForWidth(c.width), c.expected);
}

// The width rows pin the boundary: 1399 is still standard and 1400 is the first smart board width.
// The stored rows use widths that would give another answer, so they show the setting winning.
// "huge" is no known mode, so its row falls back to the width, and 1500 gives smartBoard.
INSTANTIATE_TEST_SUITE_P(Cases, UiScaleModeTest,
                         ::testing::Values(ModeCase{nullptr, 1399, UiDisplayMode::standard},
                                           ModeCase{nullptr, 1400, UiDisplayMode::smartBoard},
                                           ModeCase{"standard", 1920, UiDisplayMode::standard},
                                           ModeCase{"smartBoard", 1024, UiDisplayMode::smartBoard},
                                           ModeCase{"largeAccessibility", 800,
                                                    UiDisplayMode::largeAccessibility},
                                           ModeCase{"huge", 1500, UiDisplayMode::smartBoard},
                                           ModeCase{"", 900, UiDisplayMode::standard}));

// The label itself is never resized, only its window, so the answer has to come from the window's
// width. The second check also shows that the mode is worked out again after a resize from 1400 to
// 1399.
TEST_F(SettingsFixture, ModeFollowsTheWindowOfTheWidget) {
  QWidget window;
  auto* child = new QLabel(&window);
  window.resize(1400, 600);
  EXPECT_TRUE(UiScale::isSmartBoard(child));
  window.resize(1399, 600);
  EXPECT_FALSE(UiScale::isSmartBoard(child));
}

TEST_F(SettingsFixture, SetModeStoresTheNameAndTakesEffectAtOnce) {
  // The result is awaited before the box is read, so the check does not race with the store.
  lumora::test::await(UiScale::setMode(UiDisplayMode::largeAccessibility));
  EXPECT_EQ(settings().get(QStringLiteral("ui_display_mode")).toString(),
            QStringLiteral("largeAccessibility"));
  // By width alone 1600 would be a smart board, so this answer can only come from the mode just
  // stored.
  EXPECT_EQ(UiScale::modeForWidth(1600), UiDisplayMode::largeAccessibility);
}

struct SizeCase {
  UiDisplayMode mode;
  qreal icon;
  qreal button;
  qreal minScale;
  qreal maxScale;
};

class UiScaleSizeTest : public ::testing::TestWithParam<SizeCase> {};

// Values are compared exactly, without a tolerance, so the limits must be the very doubles written
// in the table.
TEST_P(UiScaleSizeTest, IconButtonAndTextScaleByMode) {
  const SizeCase c = GetParam();
  EXPECT_EQ(UiScale::iconSize(c.mode), c.icon);
  EXPECT_EQ(UiScale::buttonHeight(c.mode), c.button);
  EXPECT_EQ(UiScale::textScaleRange(c.mode).min, c.minScale);
  EXPECT_EQ(UiScale::textScaleRange(c.mode).max, c.maxScale);
}

// Large accessibility has icons and buttons between the other two modes, yet its text range
// reaches highest, up to 2.0.
INSTANTIATE_TEST_SUITE_P(Modes, UiScaleSizeTest,
                         ::testing::Values(SizeCase{UiDisplayMode::standard, 24, 48, 0.9, 1.3},
                                           SizeCase{UiDisplayMode::smartBoard, 28, 60, 1.0, 1.4},
                                           SizeCase{UiDisplayMode::largeAccessibility, 26, 56, 1.1, 2.0}));

struct FontCase {
  UiDisplayMode mode;
  qreal base;
  qreal expected;
};

class UiScaleFontTest : public ::testing::TestWithParam<FontCase> {};

TEST_P(UiScaleFontTest, FontSizeByMode) {
  const FontCase c = GetParam();
  EXPECT_NEAR(UiScale::fontSize(c.mode, c.base), c.expected, 1e-9);
}

// Smart board sizes do not grow by one factor: 14 and 19 both give 20, while 20 gives 23, which is
// 1.15 times the base. Standard returns the base, and large accessibility turns 15 into 18, a
// factor of 1.2.
INSTANTIATE_TEST_SUITE_P(Sizes, UiScaleFontTest,
                         ::testing::Values(FontCase{UiDisplayMode::smartBoard, 14, 20},
                                           FontCase{UiDisplayMode::smartBoard, 19, 20},
                                           FontCase{UiDisplayMode::smartBoard, 20, 23},
                                           FontCase{UiDisplayMode::standard, 15, 15},
                                           FontCase{UiDisplayMode::largeAccessibility, 15, 18}));

struct ClampCase {
  UiDisplayMode mode;
  qreal system;
  qreal expected;
};

class TextScaleClampTest : public ::testing::TestWithParam<ClampCase> {};

TEST_P(TextScaleClampTest, ClampsToTheModesRange) {
  const ClampCase c = GetParam();
  EXPECT_DOUBLE_EQ(UiScale::textScaleRange(c.mode).clamp(c.system), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Scales, TextScaleClampTest,
                         ::testing::Values(ClampCase{UiDisplayMode::largeAccessibility, 1.0, 1.1},
                                           ClampCase{UiDisplayMode::largeAccessibility, 2.5, 2.0},
                                           ClampCase{UiDisplayMode::largeAccessibility, 1.5, 1.5},
                                           ClampCase{UiDisplayMode::standard, 0.5, 0.9},
                                           ClampCase{UiDisplayMode::smartBoard, 0.9, 1.0}));

TEST_F(SettingsFixture, WrapperAppliesTheClampedScaleToItsContent) {
  settings().put(QStringLiteral("ui_display_mode"), QStringLiteral("largeAccessibility"));
  // The system scale is static, so it belongs to no single wrapper and can be set before one
  // exists.
  UiScaleWrapper::setSystemTextScale(2.5);
  auto* label = new QLabel(QStringLiteral("x"));
  UiScaleWrapper wrapper(label);
  EXPECT_DOUBLE_EQ(UiScaleWrapper::textScaleOf(label), 2.0);
  // The mode changes while the wrapper is alive. The system scale is still 2.5, now cut to the
  // standard maximum of 1.3.
  settings().put(QStringLiteral("ui_display_mode"), QStringLiteral("standard"));
  EXPECT_DOUBLE_EQ(UiScaleWrapper::textScaleOf(label), 1.3);
  // 1.0 lies inside the standard range of 0.9 to 1.3, so it comes through unclamped.
  UiScaleWrapper::setSystemTextScale(1.0);
  EXPECT_DOUBLE_EQ(UiScaleWrapper::textScaleOf(label), 1.0);
  QLabel outside;
  EXPECT_DOUBLE_EQ(UiScaleWrapper::textScaleOf(&outside), 1.0);
}

TEST(PageLayoutTest, PaddingSwitchesAt900) {
  EXPECT_EQ(PageLayout::pagePaddingForWidth(899), 16);
  EXPECT_EQ(PageLayout::pagePaddingForWidth(900), 20);
  QWidget window;
  window.resize(900, 400);
  EXPECT_EQ(PageLayout::pagePadding(&window), QMargins(20, 20, 20, 20));
}

struct ContrastCase {
  QRgb background;
  QRgb expected;
};

class ContrastTest : public ::testing::TestWithParam<ContrastCase> {};

TEST_P(ContrastTest, PicksTheBetterTextColour) {
  // fromRgba keeps the alpha byte, so the transparent row really reaches the function with alpha
  // 0. The comparison includes alpha too, so the chosen text colour must be opaque.
  EXPECT_EQ(ContrastUtils::onBackground(QColor::fromRgba(GetParam().background)).rgba(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Backgrounds, ContrastTest,
                         ::testing::Values(ContrastCase{0xFFFFFFFF, 0xFF0A1628},
                                           ContrastCase{0xFF0D47A1, 0xFFFFFFFF},
                                           ContrastCase{0xFFFF8F00, 0xFF0A1628},
                                           ContrastCase{0xFF000000, 0xFFFFFFFF},
                                           // Alpha is ignored: a transparent blue is still blue.
                                           ContrastCase{0x000D47A1, 0xFFFFFFFF}));

TEST(ContrastRatioTest, FollowsTheWcagDefinitions) {
  // With luminance 1 for white and 0 for black the ratio is 1.05 / 0.05 = 21. Swapping the two
  // colours must not change it, and equal colours give 1.
  EXPECT_NEAR(ContrastUtils::contrastRatio(Qt::white, Qt::black), 21.0, 1e-9);
  EXPECT_NEAR(ContrastUtils::contrastRatio(Qt::black, Qt::white), 21.0, 1e-9);
  EXPECT_NEAR(ContrastUtils::contrastRatio(QColor(0x77, 0x77, 0x77), Qt::white), 4.48, 0.01);
  EXPECT_DOUBLE_EQ(ContrastUtils::contrastRatio(Qt::red, Qt::red), 1.0);
}

TEST(AppThemeTest, TextStylesAndFontsAreThoseOfTheTheme) {
  const AppThemeData t = AppTheme::light();
  EXPECT_EQ(t.text(AppTextStyle::displaySmall).size, 32);
  EXPECT_EQ(t.text(AppTextStyle::labelSmall).color.rgba(), 0xFF44536Du);
  EXPECT_EQ(t.palette.color(QPalette::Window).rgba(), 0xFFF5F7FAu);
  const QFont f = t.text(AppTextStyle::bodyMedium).font();
  EXPECT_EQ(f.families().first(), QStringLiteral("NotoSans"));
  // The order of the list matters as well as its length: Qt goes through the families in turn, so
  // the emoji face comes last.
  EXPECT_EQ(f.families().size(), 8);
  EXPECT_EQ(f.families().last(), QStringLiteral("Noto Color Emoji"));
  // pixelSize() is -1 for a font sized in points, so this also proves that the style sets pixels.
  EXPECT_EQ(f.pixelSize(), 14);
}

TEST(AppFontsTest, DevanagariShapesWithTheNotoFace) {
  ASSERT_TRUE(AppFonts::ensureLoaded());
  // "क्षि": a conjunct and a pre-base vowel sign; shaped text has fewer glyphs than code points and the
  // glyphs come from a Devanagari face.
  QTextLayout layout(QStringLiteral("क्षि"), AppFonts::font(20));
  // A text layout has no glyphs until a line has been created between beginLayout and endLayout.
  layout.beginLayout();
  layout.createLine();
  layout.endLayout();
  const QList<QGlyphRun> runs = layout.glyphRuns();
  ASSERT_FALSE(runs.isEmpty());
  EXPECT_TRUE(runs.first().rawFont().familyName().contains(QStringLiteral("Devanagari")))
      << runs.first().rawFont().familyName().toStdString();
  // The text is four code points (a consonant, the joining sign, a second consonant and the vowel
  // sign), so unshaped text would give four glyphs.
  EXPECT_LT(runs.first().glyphIndexes().size(), 4);
  // QFontInfo reports the family actually matched, not the one asked for, so a silent substitution
  // would show here.
  EXPECT_TRUE(QFontInfo(AppFonts::font(14)).family().startsWith(QStringLiteral("Noto Sans")));
}

}  // namespace
