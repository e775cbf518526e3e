// The icon button, the choice chip, the plain surface and the page states that features build from.
#include "core/l10n/app_locale.h"
#include "shared/widgets/choice_chip.h"
#include "shared/widgets/equal_columns_layout.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/page_message.h"
#include "shared/widgets/page_states.h"
#include "shared/widgets/plain_surface.h"
#include "support/test_util.h"

#include <QHBoxLayout>
#include <QLayout>
#include <QMouseEvent>
#include <QStackedLayout>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Puts Hindi back after each test, since the language set by one test would otherwise carry over
// into the next.
class ComponentSetTest : public ::testing::Test {
 protected:
  void TearDown() override { AppLocale::setHindi(true); }
};

TEST_F(ComponentSetTest, IconButtonRunsItsActionAndShowsItsSelectedColour) {
  int presses = 0;
  IconButton button(AppIcons::drawingPen, BiText("Pen", "पेन"), [&] { ++presses; },
                    {.selectedColor = AppColors::danger, .color = AppColors::onSurface});
  button.resize(button.sizeHint());
  QTest::mouseClick(&button, Qt::LeftButton);
  EXPECT_EQ(presses, 1);
  // The ordinary colour applies until the button is selected; selecting swaps it for the selected
  // colour and leaves the action alone.
  EXPECT_EQ(button.iconColor(), AppColors::onSurface);
  button.setSelected(true);
  EXPECT_TRUE(button.isSelected());
  EXPECT_EQ(button.iconColor(), AppColors::danger);
  // A new look keeps the action and changes what the button stands for.
  button.setSelected(false);
  // The icon, the label and the ordinary colour are replaced together. The second press below
  // still reaches the action given at construction.
  button.setLook(AppIcons::edit, BiText("Pen off", "पेन बंद"), AppColors::primary);
  EXPECT_EQ(button.icon(), AppIcons::edit);
  EXPECT_EQ(button.iconColor(), AppColors::primary);
  QTest::mouseClick(&button, Qt::LeftButton);
  EXPECT_EQ(presses, 2);
}

TEST_F(ComponentSetTest, IconButtonWithoutActionIsDisabledOnlyWhenItsOptionsSaySo) {
  IconButton greyed(AppIcons::close, BiText("Next", "अगला"), {}, {.disableWithoutAction = true});
  EXPECT_FALSE(greyed.isEnabled());
  int presses = 0;
  // With this option the enabled state follows the action at any time, not just at construction:
  // giving one enables the button, and taking it away disables it again.
  greyed.setAction([&] { ++presses; });
  EXPECT_TRUE(greyed.isEnabled());
  greyed.resize(greyed.sizeHint());
  QTest::mouseClick(&greyed, Qt::LeftButton);
  EXPECT_EQ(presses, 1);
  greyed.setAction({});
  EXPECT_FALSE(greyed.isEnabled());

  // A menu button connects its own press: no action does not disable it.
  IconButton menu(AppIcons::menu, BiText("Actions", "कार्य"), {});
  EXPECT_TRUE(menu.isEnabled());
  QTest::mouseClick(&menu, Qt::LeftButton);  // nothing to run, nothing fails
}

TEST_F(ComponentSetTest, IconButtonLabelFollowsTheLanguageAndAPlainTextStaysAsItIs) {
  // Set before the buttons are built, so the switch to Hindi further down is a real change that
  // living buttons have to follow.
  AppLocale::setHindi(false);
  IconButton paired(AppIcons::close, BiText("Close", "बंद करें"), [] {});
  // A plain string carries no second language, so the switch leaves it as written.
  IconButton plain(AppIcons::close, QStringLiteral("Next / अगला"), [] {});
  EXPECT_EQ(paired.toolTip(), "Close");
  EXPECT_EQ(paired.accessibleName(), "Close");
  AppLocale::setHindi(true);
  EXPECT_EQ(paired.toolTip(), "बंद करें");
  EXPECT_EQ(paired.label(), "बंद करें");
  EXPECT_EQ(plain.toolTip(), "Next / अगला");
}

TEST_F(ComponentSetTest, IconButtonSizesFollowItsVariant) {
  IconButton strip(AppIcons::refresh, BiText("Rescan"), [] {});
  EXPECT_EQ(strip.sizeHint(), QSize(40, 40));
  // A fixed size shows as equal minimum and maximum sizes, so a layout can neither stretch nor
  // shrink the button.
  IconButton player(AppIcons::playArrow, BiText("Play"), [] {}, {.boxSize = 50, .fixedSize = true});
  EXPECT_EQ(player.minimumSize(), QSize(50, 50));
  EXPECT_EQ(player.maximumSize(), QSize(50, 50));
  // The labelled variant fills its row and grows with its label.
  IconButton labelled(AppIcons::quiz, BiText("Skip to Quiz"), [] {}, {.labelShown = true});
  EXPECT_EQ(labelled.sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
  // A minimum width of 0 lets a narrow row squeeze the button below its label's width instead of
  // forcing the row wider.
  EXPECT_EQ(labelled.minimumSizeHint().width(), 0);
  IconButton longer(AppIcons::quiz, BiText("Skip to the quiz of the chapter"), [] {}, {.labelShown = true});
  EXPECT_GT(longer.sizeHint().width(), labelled.sizeHint().width());
  EXPECT_GE(labelled.sizeHint().height(), 40);
}

TEST_F(ComponentSetTest, ChoiceChipClicksTogglesItsColoursAndFollowsTheLanguage) {
  AppLocale::setHindi(false);
  ChoiceChip chip(BiText("Online", "ऑनलाइन"),
                  {.idle = {.fill = AppColors::surface, .text = AppColors::onSurface},
                   .selected = {.fill = AppAccents::teal, .text = AppColors::onDark}});
  chip.resize(chip.sizeHint());
  int clicks = 0;
  QObject::connect(&chip, &QAbstractButton::clicked, [&] { ++clicks; });
  QTest::mouseClick(&chip, Qt::LeftButton);
  EXPECT_EQ(clicks, 1);
  // A click reports itself but does not select the chip: the colours are still the idle ones.
  // Whoever listens to the click has to call setSelected.
  EXPECT_EQ(chip.colors().fill, AppColors::surface);
  chip.setSelected(true);
  EXPECT_EQ(chip.colors().fill, AppAccents::teal);
  EXPECT_EQ(chip.colors().text, AppColors::onDark);
  EXPECT_EQ(chip.label(), "Online");
  AppLocale::setHindi(true);
  EXPECT_EQ(chip.label(), "ऑनलाइन");
  EXPECT_EQ(chip.accessibleName(), "ऑनलाइन");
}

// The ring marks where the keyboard is; a window that opens on a chip, or a click, shows none.
TEST_F(ComponentSetTest, ChoiceChipShowsItsFocusRingOnlyForKeyboardFocus) {
  QWidget window;
  auto* row = new QHBoxLayout(&window);
  auto* first = new ChoiceChip(BiText("Dashboard"), {.focusRing = true});
  auto* second = new ChoiceChip(BiText("Scan"), {.focusRing = true});
  auto* plain = new ChoiceChip(BiText("Library"));
  for (ChoiceChip* chip : {first, second, plain}) row->addWidget(chip);
  window.show();
  window.activateWindow();
  // Focus is granted in an active window, so the show and the activation have to be processed
  // before any chip is given focus.
  lumora::test::drainEvents();

  // This is the reason Qt gives when a window becomes active, so it stands for a window that opens
  // on the chip.
  first->setFocus(Qt::ActiveWindowFocusReason);
  lumora::test::drainEvents();
  ASSERT_TRUE(first->hasFocus());
  EXPECT_FALSE(first->showsFocusRing());

  // Tab moves the focus with a keyboard reason, which is what brings the ring out on the second
  // chip.
  QTest::keyClick(first, Qt::Key_Tab);
  lumora::test::drainEvents();
  ASSERT_TRUE(second->hasFocus());
  EXPECT_TRUE(second->showsFocusRing());

  QTest::keyClick(second, Qt::Key_Tab);
  lumora::test::drainEvents();
  ASSERT_TRUE(plain->hasFocus());
  EXPECT_FALSE(plain->showsFocusRing());  // a chip without the ring option never shows it

  // The click returns the focus to the first chip with a mouse reason. The focus is asserted
  // first, because a chip without focus would show no ring for the wrong reason.
  QTest::mouseClick(first, Qt::LeftButton);
  lumora::test::drainEvents();
  ASSERT_TRUE(first->hasFocus());
  EXPECT_FALSE(first->showsFocusRing());
}

TEST_F(ComponentSetTest, ChoiceChipWithoutLabelKeepsTheTextSetOnIt) {
  ChoiceChip speed({}, {.icon = AppIcons::history});
  speed.setText(QStringLiteral("1.5×"));
  // A language change makes labelled chips take their text again; this one has no label and must
  // not have its text cleared.
  AppLocale::setHindi(false);
  EXPECT_EQ(speed.text(), "1.5×");
}

TEST_F(ComponentSetTest, ChoiceChipSizesTakeTheIconAndTheMinimumWidth) {
  ChoiceChip plain(BiText("Class 8"), {.height = 34});
  ChoiceChip withIcon(BiText("Class 8"), {.icon = AppIcons::book, .iconSlot = 18, .iconGap = 4, .height = 34});
  // The icon adds its slot and the gap before the label: 18 + 4 = 22.
  EXPECT_EQ(withIcon.sizeHint().width() - plain.sizeHint().width(), 22);
  EXPECT_EQ(plain.sizeHint().height(), 34);
  // The one-letter label is far narrower than 80, so it is the option that sets the minimum here.
  ChoiceChip mode(BiText("A"), {.expanding = true, .minimumWidth = 80});
  EXPECT_EQ(mode.minimumSizeHint().width(), 80);
  EXPECT_GE(mode.sizeHint().width(), 80);
  EXPECT_EQ(mode.sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
}

TEST_F(ComponentSetTest, ChoiceChipMakesRoomForItsMarkWhileChosenAndStacksWhenAsked) {
  // The options are kept in a variable so that the expected width can use the default icon gap,
  // and the stacked chip below can start from the same set.
  const ChoiceChip::Options row{.icon = AppIcons::book, .selectedMark = AppIcons::check, .markSize = 15};
  ChoiceChip chip(BiText("Class 8"), row);
  const int idle = chip.sizeHint().width();
  chip.setSelected(true);
  // The mark takes room while the chip is selected and none before, so a row of chips shifts when
  // the choice changes.
  EXPECT_EQ(chip.sizeHint().width() - idle, row.iconGap + 15);

  ChoiceChip::Options stackedOptions = row;
  stackedOptions.stacked = true;
  // A low height must not cap a stacked chip: its hint still has to hold the icon slot and a line
  // of text.
  stackedOptions.height = 20;
  ChoiceChip stacked(BiText("Offline Class"), stackedOptions);
  // The icon over the label: taller than one line, and the row's equal share of the width.
  EXPECT_GE(stacked.sizeHint().height(), stackedOptions.iconSlot + QFontMetrics(stacked.font()).height());
  EXPECT_EQ(stacked.sizePolicy().horizontalPolicy(), QSizePolicy::Ignored);

  // A passive chip takes no focus, so Tab passes over it.
  ChoiceChip label(BiText("2nd Period"), {.passive = true});
  EXPECT_EQ(label.focusPolicy(), Qt::NoFocus);
}

TEST_F(ComponentSetTest, ChoiceChipTintsAreTheInkAtTheirStrengths) {
  const ChoiceChipColors tint = ChoiceChipColors::tinted(AppColors::primary, 0.1, 0.2, 0.3, 700);
  EXPECT_EQ(tint.text, AppColors::primary);
  for (const auto& [shade, strength] : {std::pair{tint.fill, 0.1}, {tint.hoverFill, 0.2}, {tint.border, 0.3}}) {
    // The alpha may be off by one step because the product is seldom whole: 0.1 × 255 = 25.5 can
    // end as 25 or 26.
    EXPECT_NEAR(qAlpha(shade), strength * 255, 1);
    // The mask drops the alpha byte, so this compares red, green and blue alone.
    EXPECT_EQ(shade & 0xFFFFFFu, AppColors::primary & 0xFFFFFFu);
  }
  // No ring asked for: none drawn.
  EXPECT_EQ(ChoiceChipColors::tinted(AppColors::primary, 0.1, 0.2, 0).border, 0u);
}

TEST_F(ComponentSetTest, PlainSurfaceChangesItsFillAndCanKeepPressesFromWhatLiesUnder) {
  QWidget under;
  auto* surface = new PlainSurface({.fill = AppColors::surface, .swallowsPresses = true}, &under);
  surface->setFill(AppColors::pageBackground);
  EXPECT_EQ(surface->fill(), AppColors::pageBackground);
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(1, 1), QPointF(1, 1), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  // A new event starts out accepted. Ignoring it first means that finding it accepted afterwards
  // is the surface's doing.
  press.ignore();
  QCoreApplication::sendEvent(surface, &press);
  EXPECT_TRUE(press.isAccepted());
  auto* open = new PlainSurface({}, &under);
  QMouseEvent second(QEvent::MouseButtonPress, QPointF(1, 1), QPointF(1, 1), Qt::LeftButton, Qt::LeftButton,
                     Qt::NoModifier);
  // Without the option the press is ignored as in any plain QWidget and passes on to the parent,
  // which ignores it too.
  QCoreApplication::sendEvent(open, &second);
  EXPECT_FALSE(second.isAccepted());
}

TEST_F(ComponentSetTest, PageStatesAddTheSpinnerThenTheMessageNamedByThePrefix) {
  QWidget page;
  auto* views = new QStackedLayout(&page);
  // The order matters: a QStackedLayout shows the first widget added to it, so the page opens on
  // the spinner.
  const PageStates states = addPageStates(views, QStringLiteral("detail"), {.margins = QMargins(16, 32, 16, 32)});
  ASSERT_EQ(views->count(), 2);
  EXPECT_EQ(views->widget(0), states.loading);
  EXPECT_EQ(views->widget(1), states.messageBox);
  EXPECT_EQ(states.loading->objectName(), "detailLoading");
  EXPECT_EQ(states.message->objectName(), "detailMessage");
  EXPECT_EQ(states.messageBox->layout()->contentsMargins(), QMargins(16, 32, 16, 32));
}

}  // namespace

namespace {

// A box that asks for a fixed size.
class SizedBox : public QWidget {
 public:
  explicit SizedBox(QSize hint) : m_hint(hint) {}
  QSize sizeHint() const override { return m_hint; }

 private:
  QSize m_hint;
};

TEST_F(ComponentSetTest, EqualColumnsStayInOneRowWhileEveryItemFitsItsShare) {
  QWidget holder;
  // The first number is the gap between columns, the second the gap between rows.
  auto* layout = new EqualColumnsLayout(&holder, 8, 6);
  QList<SizedBox*> boxes;
  for (const int width : {60, 100, 80}) {
    boxes << new SizedBox(QSize(width, 40));
    layout->addWidget(boxes.last());
  }
  // 3 × 100 + 2 × 8 = 316: one row from there, two columns from 208, else one a row.
  const struct {
    int width;
    int columns;
    // Rows are 40 high with 6 between them: two rows make 2 × 40 + 6 = 86, three make 3 × 40 + 2 ×
    // 6 = 132.
    int height;
  } cases[] = {{400, 3, 40}, {316, 3, 40}, {315, 2, 86}, {208, 2, 86}, {207, 1, 132}, {50, 1, 132}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.width);
    EXPECT_EQ(layout->columnsFor(c.width), c.columns);
    EXPECT_EQ(layout->heightForWidth(c.width), c.height);
    layout->setGeometry(QRect(0, 0, c.width, c.height));
    // One width for every column, the items in their order row by row.
    EXPECT_EQ(boxes[0]->width(), boxes[1]->width());
    // In a single column the second item starts at the left edge; otherwise it comes after one
    // column and the gap of 8.
    EXPECT_EQ(boxes[1]->x(), c.columns == 1 ? 0 : boxes[0]->width() + 8);
    // With two columns the third item opens the second row at 40 + 6 = 46; with one it is in the
    // third row at 2 × 46 = 92.
    EXPECT_EQ(boxes[2]->y(), c.columns == 3 ? 0 : c.columns == 2 ? 46 : 92);
  }
  // The widest item goes away, leaving 60 and 80: two columns need 2 × 80 + 8 = 168, which fits in
  // 200. Were the hidden one still counted, two columns would need 208 and the answer would be 1.
  boxes[1]->hide();
  EXPECT_EQ(layout->columnsFor(200), 2) << "a hidden item takes no column";
}

}  // namespace
