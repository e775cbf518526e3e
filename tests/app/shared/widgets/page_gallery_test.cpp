// Builds every page component of the look system in both languages and both display modes, saves a
// picture of each for a person to look at, and checks what the components promise on their own: they
// follow the language switch, the display mode and their options.
#include "core/l10n/app_locale.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/app_card.h"
#include "shared/widgets/app_divider.h"
#include "shared/widgets/app_list_tile.h"
#include "shared/widgets/app_chip.h"
#include "shared/widgets/app_dialog.h"
#include "shared/widgets/app_icon_view.h"
#include "shared/widgets/app_snack_bar.h"
#include "shared/widgets/app_text.h"
#include "shared/widgets/brand_backdrop.h"
#include "shared/widgets/common_primary_button.h"
#include "shared/widgets/common_secondary_button.h"
#include "shared/widgets/date_picker_dialog.h"
#include "shared/widgets/flow_layout.h"
#include "shared/widgets/notice.h"
#include "shared/widgets/page_column.h"
#include "shared/widgets/page_message.h"
#include "shared/widgets/page_title.h"
#include "shared/widgets/progress_line.h"
#include "shared/widgets/section_card.h"
#include "shared/widgets/section_heading.h"
#include "shared/widgets/select_box.h"
#include "shared/widgets/text_field.h"
#include "support/test_util.h"
#include "support/window_util.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace {

using lumora::test::drainEvents;
using lumora::test::spinUntil;

// The theme is installed as the program installs it, and taken off again for the other tests.
class LookFixture : public ::testing::Test {
 protected:
  // The old sheet, palette and font are read before the theme is applied. Read afterwards, they
  // would already be the theme's own, and TearDown would put the theme back instead of taking it
  // off.
  void SetUp() override {
    m_oldSheet = qApp->styleSheet();
    m_oldPalette = QApplication::palette();
    m_oldFont = QApplication::font();
    AppTheme::light().apply(*qApp);
  }
  void TearDown() override {
    // The language is not saved in SetUp like the look is: each test here ends with Hindi set,
    // whatever it started from. A test that needs a certain language must therefore set it itself.
    AppLocale::setHindi(true);
    qApp->setStyleSheet(m_oldSheet);
    QApplication::setPalette(m_oldPalette);
    QApplication::setFont(m_oldFont);
  }

 private:
  // These three hold the look of the whole application from before the test. SetUp fills them and
  // TearDown hands them back, so they mean nothing outside that pair.
  QString m_oldSheet;
  QPalette m_oldPalette;
  QFont m_oldFont;
};

// One page of every component, as a page would assemble them.
PageColumn* buildGalleryPage() {
  // add() hands back the widget it was given, with its own type, which is why setText, setError
  // and setChoices can be called on the result. The tests look parts up inside this page by type
  // or object name, so a change here can break them.
  auto* column = new PageColumn({.width = PageColumn::Width::wide});
  column->add(new PageTitle(BiText("System Settings", "सिस्टम सेटिंग्स"),
                            BiText("State → District → Tehsil", "राज्य → जिला → तहसील")));
  column->add(new SectionHeading(BiText("Find your school", "अपना स्कूल खोजें")));
  auto* fields = new AppCard();
  // The name is the stem of the object names the tests search for: the edit is found as
  // "schoolName", its label as "schoolNameLabel" and its message line as "schoolNameMessage".
  // Renaming the field means renaming those lookups.
  auto* name = fields->add(new TextField({.label = BiText("School name", "स्कूल का नाम"),
                                          .hint = BiText("Type a name", "नाम लिखें"),
                                          .leading = AppIcons::search,
                                          .name = QStringLiteral("schoolName")}));
  name->setError(BiText("Enter at least 3 letters", "कम से कम 3 अक्षर लिखें"));
  fields
      ->add(new TextField({.label = BiText("Password", "पासवर्ड"),
                           .hint = BiText("at least 6 characters", "कम से कम 6 अक्षर"),
                           .password = true,
                           .revealButton = true,
                           .name = QStringLiteral("password")}))
      ->setText(QStringLiteral("secret"));
  auto* select =
      fields->add(new SelectBox({.label = BiText("State", "राज्य"), .name = QStringLiteral("state")}));
  // Each choice pairs a fixed key with a text in two languages, and the last argument is the key
  // chosen at the start. The language test relies on "up" staying the value while the shown text
  // changes from Hindi to English.
  select->setChoices({{QStringLiteral("up"), BiText("Uttar Pradesh", "उत्तर प्रदेश")},
                      {QStringLiteral("br"), BiText("Bihar", "बिहार")}},
                     QStringLiteral("up"));
  column->add(fields);

  auto* notices = new QWidget;
  auto* nl = new QVBoxLayout(notices);
  nl->setContentsMargins(0, 0, 0, 0);
  nl->setSpacing(AppSpace::s);
  const QList<std::pair<NoticeTone, BiText>> tones{
      {NoticeTone::info, BiText("Lessons sync when you are online.", "ऑनलाइन होने पर पाठ sync होंगे।")},
      {NoticeTone::success, BiText("Saved.", "सहेज लिया।")},
      {NoticeTone::warning, BiText("The key expires soon.", "कुंजी जल्द समाप्त होगी।")},
      {NoticeTone::error, BiText("Could not load schools.", "स्कूल लोड नहीं हो सके।")}};
  // Four tones, each plain and filled, give eight notices. The message has to be set on each one,
  // because a notice without a message stays hidden and would be absent from the picture.
  for (const auto& [tone, text] : tones) {
    for (const bool filled : {false, true}) {
      auto* n = new Notice({.tone = tone, .filled = filled});
      n->setMessage(text);
      nl->addWidget(n);
    }
  }
  column->add(new SectionCard({.title = BiText("Notices", "सूचनाएँ"), .icon = AppIcons::info}, notices));

  auto* chips = new QWidget;
  auto* flow = new FlowLayout(chips);
  // The list is a temporary that the loop itself keeps alive until its last pass, so the
  // references to tone and text stay valid inside the body.
  for (const auto& [tone, text] :
       QList<std::pair<ChipTone, BiText>>{{ChipTone::brand, BiText("Teacher • S1", "शिक्षक • S1")},
                                          {ChipTone::success, BiText("Active", "सक्रिय")},
                                          {ChipTone::warning, BiText("Pending", "लंबित")},
                                          {ChipTone::danger, BiText("Blocked", "रोका गया")},
                                          {ChipTone::brand, BiText("Class 10", "कक्षा 10")},
                                          {ChipTone::brand, BiText("Science", "विज्ञान")}}) {
    flow->addWidget(new AppChip(text, {.tone = tone}));
  }
  column->add(new SectionCard({.title = BiText("Chips", "चिप"), .icon = AppIcons::star}, chips));

  auto* buttons = new QWidget;
  auto* bl = new QVBoxLayout(buttons);
  bl->setContentsMargins(0, 0, 0, 0);
  // The first four buttons get a callback that does nothing, the last one gets an empty callback,
  // so the picture holds both kinds next to the loading state.
  bl->addWidget(lumora::test::widgetRow(
      {new CommonPrimaryButton(BiText("Save", "सहेजें"), [] {}, {.icon = AppIcons::save}),
       new CommonPrimaryButton(BiText("Log in ▸", "लॉगिन ▸"), [] {}, {.tone = ButtonTone::saffron}),
       new CommonPrimaryButton(BiText("Confirm", "पुष्टि करें"), [] {}, {.tone = ButtonTone::success}),
       new CommonPrimaryButton(BiText("Save", "सहेजें"), [] {}, {.loading = true}),
       new CommonPrimaryButton(BiText("Sync Now", "अभी Sync करें"), {})}));
  bl->addWidget(lumora::test::widgetRow(
      {new CommonSecondaryButton(BiText("Change School", "स्कूल बदलें"), [] {}),
       new CommonSecondaryButton(BiText("Logout", "लॉगआउट"), [] {},
                                 {.icon = AppIcons::logout, .tone = ButtonTone::danger}),
       new AppTextButton(BiText("Continue", "जारी रखें"), [] {}, {.icon = AppIcons::arrowForward}),
       new AppButton(BiText("Skip", "छोड़ें"), [] {}, {.variant = AppButtonVariant::text})}));
  bl->addWidget(
      new CommonPrimaryButton(BiText("Confirm School", "स्कूल की पुष्टि करें"), [] {}, {.fullWidth = true}));
  column->add(new SectionCard({.title = BiText("Buttons", "बटन"), .icon = AppIcons::dashboard}, buttons));

  auto* card = new AppCard({.elevation = AppCard::Elevation::flat});
  card->add(new AppText(BiText("Progress counts study on THIS device.", "प्रगति इसी डिवाइस की पढ़ाई गिनती है।"),
                        {.color = AppColors::secondaryText}));
  auto* icons = lumora::test::widgetRow(
      {new AppIconView(AppIcons::school, {.size = 28, .color = AppColors::primary}),
       new AppIconView(AppIcons::warning, {.size = 28, .color = AppColors::warning}),
       new AppIconView(AppIcons::error, {.size = 28, .color = AppColors::danger}),
       new AppIconView(AppIcons::checkCircle, {.size = 28, .color = AppColors::success})});
  card->add(icons);
  column->add(card);

  column->add(new AppListTile(
      BiText("Language Settings", "भाषा सेटिंग्स"), [] {},
      {.icon = AppIcons::language, .lines = {BiText("Hindi / English toggle", "हिंदी / अंग्रेज़ी")}}));
  column->add(new AppDivider());
  column->add(new PageMessage(BiText("No schools in this block", "इस ब्लॉक में कोई स्कूल नहीं मिला")));
  auto* progress = column->add(new ProgressLine(AppColors::fieldFill, AppColors::warning));
  progress->setFraction(0.4);
  auto* backdrop = new BrandBackdrop(BackdropStyle::console);
  backdrop->setRadius(AppRadius::xl);
  backdrop->setFixedHeight(80);
  auto* onDark = new AppText(BiText("Welcome, Meena", "स्वागत है, Meena"),
                             {.role = AppType::pageTitle, .color = AppColors::onDark});
  // The backdrop brings its own layout, so the text is added to that one and no second layout is
  // installed. Of the fixed height of 80, the margins of 18 above and below leave 44 for the text.
  backdrop->layout()->setContentsMargins(20, 18, 20, 18);
  backdrop->layout()->addWidget(onDark);
  column->add(backdrop);
  return column;
}

// One run of the gallery. smartBoard does not switch a mode directly: it only picks the window
// width, 1500 or 1000, from which the display mode follows.
struct GalleryCase {
  bool hindi;
  bool smartBoard;
};

class PageGalleryTest : public LookFixture, public ::testing::WithParamInterface<GalleryCase> {};

// The language is set before the page is built, and one window serves the whole run: page, dialog
// and snack bar are pictured in turn. The picture names carry language and mode, such as
// "page_gallery_en_smart_board" with "_dialog" or "_snack_bar" added, so the four runs do not
// overwrite each other.
TEST_P(PageGalleryTest, SavesEveryComponentInEachLanguageAndMode) {
  const GalleryCase c = GetParam();
  AppLocale::setHindi(c.hindi);
  // Without a stored mode the window's width decides it.
  const int width = c.smartBoard ? 1500 : 1000;
  PageColumn* page = buildGalleryPage();
  auto window = lumora::test::showInWindow(page, width, 2200);
  drainEvents();
  const QString name = QStringLiteral("page_gallery_%1_%2")
                           .arg(c.hindi ? QStringLiteral("hi") : QStringLiteral("en"),
                                c.smartBoard ? QStringLiteral("smart_board") : QStringLiteral("standard"));
  EXPECT_FALSE(lumora::test::savePicture(*window, name).isEmpty());

  // The column keeps to its width class, centred.
  EXPECT_LE(page->column()->width(), PageColumn::maxWidth(PageColumn::Width::wide));
  // The two pixels of slack absorb whole-number rounding. A column 900 wide at x 50 in a viewport
  // of 1000 has its right edge at 949, so its centre comes out as 499 against 500.
  EXPECT_NEAR(page->column()->geometry().center().x(), page->viewport()->width() / 2, 2);

  // Type follows the mode: a board lifts small text to 20 px.
  auto* label = page->findChild<AppText*>(QStringLiteral("schoolNameLabel"));
  // A failed ASSERT leaves the test at once, so the label is not read through a null pointer when
  // the field's name or the page changes.
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->font().pixelSize(), c.smartBoard ? 20 : 13);

  // The dialog lives on the stack although the window is its parent. That works because it is
  // declared after the window and so destroyed first, which takes it off the parent's list of
  // children; in the other order the window would delete an object it does not own.
  AppDialog dialog(
      {.title = BiText("Logout?", "लॉगआउट"),
       .body = BiText("Do you want to logout?", "क्या आप लॉगआउट करना चाहते हैं?"),
       .buttons = {{.label = BiText("Cancel")}, {.label = BiText("Logout"), .tone = DialogTone::danger}},
       .name = QStringLiteral("logout")},
      window.get());
  dialog.show();
  drainEvents();
  EXPECT_FALSE(lumora::test::savePicture(dialog, name + QStringLiteral("_dialog")).isEmpty());
  dialog.hide();

  AppSnackBar::show(page, ::tr("Removed the chapter", "अध्याय हटाया"),
                    {.action = SnackBarAction{BiText("Undo", "वापस लें"), [] {}}});
  drainEvents();
  EXPECT_FALSE(lumora::test::savePicture(*window, name + QStringLiteral("_snack_bar")).isEmpty());
}

// The values are both languages at the standard width, then both at the board width. A further
// language or mode needs its own cases here and its own part in the picture name.
INSTANTIATE_TEST_SUITE_P(LanguagesAndModes, PageGalleryTest,
                         ::testing::Values(GalleryCase{true, false}, GalleryCase{false, false},
                                           GalleryCase{true, true}, GalleryCase{false, true}));

using PageComponentsTest = LookFixture;

// The page is built once and the widgets are looked up once, before the switch. The same pointers
// are read again in English, so a component has to change its texts in place; one that replaced
// its label or edit would leave these pointers dangling.
TEST_F(PageComponentsTest, ComponentsFollowTheLanguageSwitchOnTheirOwn) {
  AppLocale::setHindi(true);
  PageColumn* page = buildGalleryPage();
  auto window = lumora::test::showInWindow(page, 1000, 1600);
  drainEvents();
  // The heading and the select box are found by type alone, which gives the first match. The
  // gallery adds one of each directly, and another one placed in the page could change which
  // widget is checked.
  auto* heading = page->findChild<SectionHeading*>();
  auto* label = page->findChild<AppText*>(QStringLiteral("schoolNameLabel"));
  auto* message = page->findChild<AppText*>(QStringLiteral("schoolNameMessage"));
  auto* edit = page->findChild<QLineEdit*>(QStringLiteral("schoolName"));
  auto* select = page->findChild<SelectBox*>();
  ASSERT_TRUE(heading && label && message && edit && select);
  EXPECT_EQ(heading->text(), "अपना स्कूल खोजें");
  EXPECT_EQ(label->text(), "स्कूल का नाम");
  EXPECT_EQ(message->text(), "कम से कम 3 अक्षर लिखें");
  EXPECT_EQ(edit->placeholderText(), "नाम लिखें");
  EXPECT_EQ(select->comboBox()->currentText(), "उत्तर प्रदेश");

  AppLocale::setHindi(false);
  drainEvents();
  EXPECT_EQ(heading->text(), "Find your school");
  EXPECT_EQ(label->text(), "School name");
  EXPECT_EQ(message->text(), "Enter at least 3 letters");
  EXPECT_EQ(edit->placeholderText(), "Type a name");
  EXPECT_EQ(select->comboBox()->currentText(), "Uttar Pradesh");
  // The value is the key and not the shown text, so it is the same after the switch. Code that
  // stores a choice can rely on it in either language.
  EXPECT_EQ(select->value(), "up");
}

TEST_F(PageComponentsTest, TextFieldShowsItsCheckAndRevealsAHiddenText) {
  AppLocale::setHindi(false);
  TextField field(
      {.label = BiText("Password"), .password = true, .revealButton = true, .name = QStringLiteral("pw")});
  field.resize(400, 120);
  // The field must be shown before the message is checked: isVisible() is false for a child of a
  // hidden window. Without this line the first check would pass for the wrong reason and the one
  // after setError would fail.
  field.show();
  drainEvents();
  EXPECT_FALSE(field.messageText()->isVisible());
  field.setError(BiText("At least 6 characters"));
  EXPECT_TRUE(field.messageText()->isVisible());
  EXPECT_EQ(field.findChild<QLabel*>("pwMessage")->text(), "At least 6 characters");
  field.setError(std::nullopt);
  EXPECT_FALSE(field.messageText()->isVisible());

  ASSERT_NE(field.revealButton(), nullptr);
  EXPECT_EQ(field.edit()->echoMode(), QLineEdit::Password);
  // The tooltip names what a click will do, not the present state: "Show password" while the text
  // is hidden, "Hide password" once it can be read.
  EXPECT_EQ(field.revealButton()->toolTip(), "Show password");
  field.revealButton()->click();
  EXPECT_EQ(field.edit()->echoMode(), QLineEdit::Normal);
  EXPECT_EQ(field.revealButton()->toolTip(), "Hide password");
  // The eye sits inside the box's right end.
  EXPECT_GE(field.revealButton()->geometry().left(), field.edit()->width() / 2);
  EXPECT_LE(field.revealButton()->geometry().right(), field.edit()->width());
}

// The callback collects what the box reports. Filling the box with "b" chosen reports nothing,
// choose("a") succeeds and is reported, and choose("z") returns false without a report because no
// such key exists, so the list ends as just "a".
TEST_F(PageComponentsTest, SelectBoxReportsOnlyTheUsersPick) {
  QStringList picked;
  SelectBox box({.onChanged = [&](const QString& v) { picked << v; }});
  EXPECT_FALSE(box.comboBox()->isEnabled());
  box.setChoices({{"a", BiText("A")}, {"b", BiText("B")}}, QStringLiteral("b"));
  EXPECT_TRUE(box.comboBox()->isEnabled());
  EXPECT_EQ(box.value(), "b");
  EXPECT_TRUE(picked.isEmpty());
  EXPECT_TRUE(box.choose("a"));
  EXPECT_FALSE(box.choose("z"));
  EXPECT_EQ(picked, QStringList{"a"});
  // Taking the choices away leaves no value at all, which is distinct from a choice whose key is
  // an empty text.
  box.setChoices({}, std::nullopt);
  EXPECT_EQ(box.value(), std::nullopt);
}

// A choice longer than its field ends in an ellipsis, with the whole text as the tooltip; one that fits has
// none.
TEST_F(PageComponentsTest, SelectBoxEndsALongChoiceInAnEllipsis) {
  const QString whole = "Class 8 › Science › Chapter3 Force and Pressure";
  SelectBox box;
  box.setChoices({{"c", BiText(whole)}}, QStringLiteral("c"));
  // Only the width differs between the two halves: 200 is too narrow for the text and 900 has room
  // for it, while the height stays at what the box asks for.
  box.resize(200, box.sizeHint().height());
  box.show();
  lumora::test::drainEvents();
  // grab() paints the drop-down there and then, so the tooltip is read after a paint at the
  // current width. The same is done again after the widening.
  box.comboBox()->grab();
  EXPECT_EQ(box.comboBox()->toolTip(), whole);
  box.resize(900, box.sizeHint().height());
  lumora::test::drainEvents();
  box.comboBox()->grab();
  EXPECT_EQ(box.comboBox()->toolTip(), QString());
}

// Turning the wheel over a form scrolls the form, not a drop-down that passes under the pointer; a
// focused drop-down still takes the wheel.
TEST_F(PageComponentsTest, SelectBoxLeavesTheWheelToTheFormUntilFocused) {
  QScrollArea area;
  auto* form = new QWidget;
  auto* column = new QVBoxLayout(form);
  // The gap of 600 puts the box below the first view of the area, which is 500 high, and the 1200
  // after it makes the form long enough to scroll to 400. The box then sits a little over 200 from
  // the top, inside the view.
  column->addSpacing(600);
  QStringList picked;
  auto* box = new SelectBox({.onChanged = [&](const QString& v) { picked << v; }});
  box->setChoices({{"gov", BiText("Government School")}, {"pvt", BiText("Private School")},
                   {"intl", BiText("International School")}},
                  QStringLiteral("gov"));
  column->addWidget(box);
  column->addSpacing(1200);
  area.setWidget(form);
  area.setWidgetResizable(true);
  area.resize(400, 500);
  // This edit exists to hold the focus, so that the drop-down surely lacks it during the first
  // turns.
  auto* focusSink = new QLineEdit(&area);
  area.show();
  lumora::test::drainEvents();
  focusSink->setFocus();
  area.verticalScrollBar()->setValue(400);
  lumora::test::drainEvents();
  QComboBox* combo = box->comboBox();
  const QPoint at = combo->rect().center();
  // Returns whether the box kept the turns; a turn it leaves unaccepted goes on to the form (Qt passes
  // only a real wheel up the widgets, so the form's own scrolling is not driven here).
  const auto turn = [&](int notches) {
    bool kept = false;
    for (int i = 0; i < notches; ++i) {
      QWheelEvent wheel(at, combo->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                        Qt::NoScrollPhase, false);
      QApplication::sendEvent(combo, &wheel);
      kept = kept || wheel.isAccepted();
    }
    return kept;
  };
  EXPECT_FALSE(turn(5));
  EXPECT_EQ(box->value(), "gov");
  EXPECT_TRUE(picked.isEmpty());

  // With the focus on the drop-down, a single notch moves from the first choice to the second,
  // "gov" to "pvt". More notches would go on to "intl".
  combo->setFocus();
  lumora::test::drainEvents();
  EXPECT_TRUE(turn(1));
  EXPECT_EQ(box->value(), "pvt");

  QComboBox* bare = createDropDown();
  // StrongFocus takes the focus by Tab or click but not by the wheel. With WheelFocus a turn over
  // the box could give it the focus, and the rule that an unfocused box leaves the wheel alone
  // would no longer hold. The box has no parent, hence the delete.
  EXPECT_EQ(bare->focusPolicy(), Qt::StrongFocus);
  delete bare;
}

// The date picker's bar names the month and the year it shows, in ink that stands out from the bar.
TEST_F(PageComponentsTest, DatePickerShowsItsMonthAndYear) {
  for (const bool hindi : {true, false}) {
    AppLocale::setHindi(hindi);
    auto window = lumora::test::showInWindow(new QWidget, 1280, 720);
    AppDialog* dialog = DatePickerDialog::open(window->findChild<QWidget*>(),
                                               {.initial = QDate(2025, 12, 8), .first = QDate(2025, 1, 1),
                                                .last = QDate(2026, 12, 31)},
                                               {});
    ASSERT_TRUE(dialog);
    drainEvents();
    QCalendarWidget* calendar = DatePickerDialog::calendarOf(dialog);
    ASSERT_TRUE(calendar);
    // The bar and its buttons are found by the object names Qt gives to the inner parts of
    // QCalendarWidget. These are not part of its public interface, so the ASSERTs stop the test
    // clearly if a name no longer matches.
    auto* bar = calendar->findChild<QWidget*>(QStringLiteral("qt_calendar_navigationbar"));
    ASSERT_TRUE(bar);
    const QImage image = bar->grab().toImage();
    // The ground colour is one pixel near the left edge at half height. It has to be a spot where
    // nothing is drawn, as all the ink is measured against it.
    const QColor ground = image.pixelColor(2, image.height() / 2);
    for (const char* name : {"qt_calendar_monthbutton", "qt_calendar_yearbutton"}) {
      SCOPED_TRACE(name);
      auto* button = calendar->findChild<QToolButton*>(QLatin1String(name));
      ASSERT_TRUE(button);
      EXPECT_TRUE(button->isVisibleTo(dialog));
      EXPECT_FALSE(button->text().isEmpty());
      // The button's text must be drawn: enough of its pixels far from the bar's colour.
      const QRect box(button->mapTo(bar, QPoint(0, 0)), button->size());
      int ink = 0;
      for (int y = box.top(); y <= box.bottom(); ++y) {
        for (int x = box.left(); x <= box.right(); ++x) {
          const QColor c = image.pixelColor(x, y);
          // Lightness runs from 0 to 255 and the difference counts either way, so light text on a
          // dark bar passes as well as dark on light. With a ground of 60, a pixel of 141 counts
          // and one of 140 does not; at least 21 such pixels are needed.
          if (std::abs(c.lightness() - ground.lightness()) > 80) ++ink;
        }
      }
      EXPECT_GT(ink, 20);
    }
    // The month is expected as "December" in both passes, so the bar's month name does not follow
    // the language switch. Month and year come from the initial date.
    EXPECT_EQ(calendar->findChild<QToolButton*>(QStringLiteral("qt_calendar_monthbutton"))->text(), "December");
    EXPECT_EQ(calendar->findChild<QToolButton*>(QStringLiteral("qt_calendar_yearbutton"))->text(), "2025");
    EXPECT_FALSE(lumora::test::savePicture(*dialog, QStringLiteral("date_picker_") + (hindi ? "hi" : "en")).isEmpty());
    // The dialog is closed and the pending events are handled while its window still exists; the
    // window goes at the end of the pass, before the next language opens its own.
    dialog->close();
    drainEvents();
  }
}

TEST_F(PageComponentsTest, NoticeHidesWithoutAMessage) {
  QWidget page;
  // The page is the parent and deletes the notice, so the reference needs no clean-up. Showing a
  // parent also shows its children unless they were hidden explicitly, so the first check proves
  // that an empty notice hides itself.
  auto& notice =
      *new Notice({.tone = NoticeTone::error, .filled = true, .name = QStringLiteral("errorBox")}, &page);
  page.show();
  EXPECT_FALSE(notice.isVisible());
  notice.setMessage(BiText("Wrong password"));
  EXPECT_TRUE(notice.isVisible());
  EXPECT_EQ(notice.text(), "Wrong password");
  notice.setMessage(std::nullopt);
  EXPECT_FALSE(notice.isVisible());
  EXPECT_FALSE(notice.hasMessage());
}

// Answers are the positions in the button list: Cancel is 0 and Change is 1. Change has closes set
// to false, so its click only emits answered; Cancel keeps the default, which emits and closes.
TEST_F(PageComponentsTest, DialogAnswersCloseUnlessTheyKeepItOpenForTheCaller) {
  QWidget window;
  window.resize(800, 600);
  window.show();
  QList<int> answers;
  AppDialog* dialog =
      AppDialog::open(&window, {.title = BiText("Change password"),
                                .buttons = {{.label = BiText("Cancel"), .name = QStringLiteral("cancel")},
                                            {.label = BiText("Change"),
                                             .tone = DialogTone::primary,
                                             .name = QStringLiteral("change"),
                                             .closes = false}}});
  // The guarded pointer becomes null when the dialog is deleted, which happens by itself after
  // closing. It is taken while the dialog is alive, since a plain pointer could not tell.
  QPointer<AppDialog> alive(dialog);
  QObject::connect(dialog, &AppDialog::answered, [&](int i) { answers << i; });
  drainEvents();
  // An answer that keeps the dialog open is only reported: the caller checks and closes.
  QTest::mouseClick(dialog->findChild<QPushButton*>("change"), Qt::LeftButton);
  EXPECT_EQ(answers, QList<int>{1});
  EXPECT_TRUE(dialog->isVisible());
  QTest::mouseClick(dialog->findChild<QPushButton*>("cancel"), Qt::LeftButton);
  EXPECT_EQ(answers, (QList<int>{1, 0}));
  // Reading the dialog right after the closing click relies on its deletion waiting for the event
  // loop. Events must not be run between the click and this line.
  EXPECT_EQ(dialog->answer(), 0);
  EXPECT_TRUE(spinUntil([&] { return alive.isNull(); }));
}

TEST_F(PageComponentsTest, AskGivesTheClosingAnswerOrNoneWhenDismissed) {
  QWidget window;
  window.resize(800, 600);
  window.show();
  const AppDialog::Options options{
      .title = BiText("Delete?"),
      .buttons = {{.label = BiText("Cancel")}, {.label = BiText("Delete"), .tone = DialogTone::danger}},
      .name = QStringLiteral("delete")};
  // The same options serve three passes: each button in turn, then a dismissal through reject(),
  // which has to come back as no answer and not as a button's position.
  for (const int index : {0, 1, AppDialog::kNoAnswer}) {
    auto task = AppDialog::ask(&window, options);
    AppDialog* dialog = nullptr;
    // The dialog is awaited, not expected at once. Its object name is the given name with "Dialog"
    // added, so "delete" is found as "deleteDialog".
    ASSERT_TRUE(
        spinUntil([&] { return (dialog = window.findChild<AppDialog*>("deleteDialog")) != nullptr; }));
    if (index == AppDialog::kNoAnswer) {
      dialog->reject();
    } else {
      dialog->button(index)->click();
    }
    const std::optional<int> answer = lumora::test::await(std::move(task));
    EXPECT_EQ(answer, index == AppDialog::kNoAnswer ? std::nullopt : std::optional<int>(index));
    // The old dialog must be gone before the next pass, because that one searches for the same
    // name and could otherwise click on the dialog already answered.
    ASSERT_TRUE(spinUntil([&] { return window.findChild<AppDialog*>("deleteDialog") == nullptr; }));
  }
}

TEST_F(PageComponentsTest, SnackBarStaysFourSecondsUnlessToldAndRunsItsAction) {
  QWidget window;
  window.resize(800, 600);
  window.show();
  AppSnackBar* plain = AppSnackBar::show(&window, QStringLiteral("Saved"));
  EXPECT_EQ(plain->durationMs(), 4000);
  EXPECT_FALSE(plain->hasAction());
  // A bar without an action lets mouse events through to what lies under it; one with an action
  // has to receive them for its click to work.
  EXPECT_TRUE(plain->testAttribute(Qt::WA_TransparentForMouseEvents));

  int undone = 0;
  AppSnackBar* bar =
      AppSnackBar::show(&window, QStringLiteral("Removed"),
                        {.action = SnackBarAction{BiText("Undo"), [&] { ++undone; }}, .durationMs = 3000});
  EXPECT_EQ(AppSnackBar::current(&window), bar);
  EXPECT_EQ(bar->durationMs(), 3000);
  drainEvents();
  // The action is an area of the bar and not a widget of its own, so the click goes to the bar at
  // the centre of that area. It must run the action once and also end the bar, without waiting for
  // the 3000 ms.
  QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionRect().center().toPoint());
  EXPECT_EQ(undone, 1);
  EXPECT_EQ(AppSnackBar::current(&window), nullptr);

  AppSnackBar::show(&window, QStringLiteral("Short"), {.durationMs = 100});
  EXPECT_NE(AppSnackBar::current(&window), nullptr);
  // The wait has a limit of 2000 ms against a duration of 100 ms, so a slow machine does not fail
  // the test, while a bar that kept the default of 4000 ms would.
  EXPECT_TRUE(spinUntil([&] { return AppSnackBar::current(&window) == nullptr; }, 2000));
}

TEST_F(PageComponentsTest, FlowLayoutWrapsChipsToTheWidth) {
  QWidget box;
  auto* flow = new FlowLayout(&box, 8, 8);
  QList<QWidget*> chips;
  for (int i = 0; i < 6; ++i) {
    auto* chip = new QWidget;
    chip->setFixedSize(100, 30);
    flow->addWidget(chip);
    chips << chip;
  }
  // Three of 100 with gaps of 8 fit in 330; the fourth starts a second row.
  EXPECT_EQ(flow->heightForWidth(330), 30 + 8 + 30);
  EXPECT_EQ(flow->heightForWidth(1000), 30);
  box.resize(330, flow->heightForWidth(330));
  box.show();
  drainEvents();
  EXPECT_EQ(chips[2]->y(), 0);
  EXPECT_EQ(chips[3]->geometry().topLeft(), QPoint(0, 38));

  // A smaller item shares its row's middle line.
  auto* spinner = new QWidget;
  spinner->setFixedSize(16, 16);
  flow->addWidget(spinner);
  box.resize(1000, flow->heightForWidth(1000));
  drainEvents();
  // Six chips and six gaps put the spinner at x = 6 × 108 = 648. Its row is 30 high, so it sits at
  // y = (30 - 16) / 2 = 7.
  EXPECT_EQ(spinner->geometry(), QRect(648, 7, 16, 16));
  EXPECT_EQ(chips[0]->y(), 0);
}

TEST_F(PageComponentsTest, FontsFollowTheRoleTheModeAndTheTextScale) {
  // Neither widget is shown: their widths alone decide the mode, 1000 for standard and 1500 for a
  // board.
  QWidget narrow;
  narrow.resize(1000, 400);
  QWidget board;
  board.resize(1500, 400);
  // Small text is lifted to 20 on a board; a role that scales with the text scale only keeps its size.
  EXPECT_EQ(AppFonts::font(&narrow, AppType::body).pixelSize(), 14);
  EXPECT_EQ(AppFonts::font(&board, AppType::body).pixelSize(), 20);
  EXPECT_EQ(AppFonts::font(&board, AppType::sectionTitle).pixelSize(), 17);
  // On a board the display role grows by 1.15: 26 becomes 29.9, rounded to 30. The section title
  // stays at 17 even though that is below 20, so the lift depends on the role and not on the size
  // alone.
  EXPECT_EQ(AppFonts::font(&board, AppType::display).pixelSize(), qRound(26 * 1.15));
  EXPECT_EQ(AppFonts::font(&narrow, AppType::display).weight(), QFont::ExtraBold);
}

}  // namespace
