/*
 * Shows and changes the bell's settings, lets staff test or make announcements by hand, and lists
 * today's plan and the history. The builder methods create the sections and store pointers to
 * their controls; refresh() then fills those controls from the announcer, so building has to come
 * first. A changed setting runs through _change(), which writes, reports a failure and refreshes,
 * so that the controls follow the store and not the click. A manual announcement or test ring runs
 * through _run(), which locks the buttons with m_busy, and _await(), which waits for its end and
 * calls _finish() to unlock them.
 */
#include "features/school_bell/presentation/bell_announcement_page.h"

#include "core/admin/domain/state_error.h"
#include "core/navigation/app_page_scaffold.h"
#include "core/theme/app_tokens.h"
#include "features/school_bell/data/school_announcement_service.h"
#include "features/school_bell/presentation/bell_style_label.h"
#include "features/school_bell/presentation/emergency_presets.h"
#include "features/school_bell/presentation/school_bell_look.h"
#include "features/timetable/data/timetable_notifier.h"
#include "kit/async.h"
#include "kit/box_store.h"
#include "kit/date_time.h"
#include "kit/format.h"
#include "kit/provider.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/app_icon_view.h"
#include "shared/widgets/app_snack_bar.h"
#include "shared/widgets/app_switch.h"
#include "shared/widgets/app_text.h"
#include "shared/widgets/brand_section.h"
#include "shared/widgets/brand_text.h"
#include "shared/widgets/equal_columns_layout.h"
#include "shared/widgets/flow_layout.h"
#include "shared/widgets/page_column.h"
#include "shared/widgets/radio_row.h"
#include "shared/widgets/text_area.h"
#include "shared/widgets/wheel_guard.h"

#include <QAbstractButton>
#include <QFontMetricsF>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPainter>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

#include <cmath>
#include <exception>

// Both test texts are Hindi whatever the page's language, because the announcer speaks them in
// "hi-IN".
const QString BellAnnouncementPage::kSpeakerTestText = QStringLiteral(
    "यह स्पीकर की जाँच है। एक, दो, तीन। यदि यह आवाज़ पूरे विद्यालय में साफ़ सुनाई दे रही है, तो स्पीकर सही काम कर रहा है।");
const QString BellAnnouncementPage::kAnnouncementTestText = QStringLiteral("प्रथम कालांश प्रारम्भ हो चुका है।");

namespace {

// The sliders count in steps of 5 percent, so 0..100 percent becomes positions 0..20. A step that
// does not divide 100 would put full volume out of reach: with 30 there would be 3 steps, ending
// at 90.
constexpr int kVolumeStep = 5;
constexpr int kVolumeSteps = 100 / kVolumeStep;
// Room reserved for the percent text, so that the slider beside it keeps its length while the text
// grows from "5%" to "100%".
constexpr int kVolumeValueWidth = 48;
// A preset chip asks for a fifth more than half its text's width: the words seldom break at the middle.
constexpr qreal kTwoLineSlack = 1.2;

// An event flag the announcer has no getter for, read as the plan reads it.
bool bellPageFlag(const char* key) {
  kit::BoxStore& store = kit::BoxStore::instance();
  // With the settings box closed the flag counts as on, so the page can be built without the
  // store.
  if (!store.isBoxOpen(QStringLiteral("settings"))) return true;
  const QVariant value = store.box(QStringLiteral("settings")).get(QString::fromLatin1(key));
  // Only a stored bool can switch the event off; a missing value or one of another type, such as
  // the text "false", leaves it on.
  return value.typeId() == QMetaType::Bool ? value.toBool() : true;
}

// The nearest slider position for a percentage: 72 / 5 = 14.4 gives 14, 73 / 5 = 14.6 gives 15. A
// stored value between two steps therefore sits slightly off on the slider, while the text beside
// it shows the exact number.
int volumeStepOf(int percent) {
  return static_cast<int>(kit::roundToInt(percent / static_cast<double>(kVolumeStep)));
}

QString sliderPercentText(int value) {
  return QString::number(value) + QLatin1Char('%');
}

// The history time as day/month and the clock ("9/3 08:20"); empty when "at" is no date-time.
QString historyTime(const QVariant& at) {
  // Only text is parsed; a date-time held in the variant as its own type gives an empty result
  // too.
  if (at.typeId() != QMetaType::QString) return {};
  const std::optional<kit::LocalDateTime> when = kit::LocalDateTime::parseLenient(at.toString());
  return when ? kit::formatDate(*when, u"d/M HH:mm") : QString();
}

// One bell sound to choose: the sound's name beside the radio mark.
class BellSoundRow final : public RadioRow {
 public:
  // The object name carries the style's name, which tells the otherwise equal rows apart.
  BellSoundRow(BellStyle style, QWidget* parent) : RadioRow(AppSpace::xxs, parent) {
    setObjectName(QStringLiteral("bellSound_") + bellStyleName(style));
    // Painted: a label inside a button would take the button's text colour.
    content()->addWidget(
        new BrandText(bellStyleLabel(style), AppType::body, AppColors::color(AppColors::onSurface), 1, 0, this), 1);
  }
};

// An emergency preset on the page: its symbol and its text in at most two lines on a red tint.
class PresetChip final : public QAbstractButton {
 public:
  // The symbol and the text are child widgets in a layout on the button itself, so the layout can
  // answer for the chip's height and the button paints only the background.
  PresetChip(const EmergencyPreset& preset, QWidget* parent) : QAbstractButton(parent) {
    setObjectName(QStringLiteral("emergencyChip"));
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(AppSpace::m, AppSpace::s, AppSpace::m, AppSpace::s);
    row->setSpacing(AppSpace::s);
    m_symbol = new BrandText(BiText(preset.symbolText()), AppType::title,
                             AppColors::color(AppColors::onSurface), 1, 0, this);
    row->addWidget(m_symbol, 0, Qt::AlignVCenter);
    m_text = new BrandText(BiText(preset.spokenText()), AppType::label,
                           AppColors::color(SchoolBellLook::sirenBorder), 2, 0, this);
    m_text->setObjectName(QStringLiteral("emergencyChipText"));
    row->addWidget(m_text, 1, Qt::AlignVCenter);
    // The effect is made once with its opacity fixed and stays switched off while the chip is
    // usable; changeEvent() only switches it on and off. It has to exist before the chip is first
    // disabled, since changeEvent() uses it unchecked.
    m_dim = new QGraphicsOpacityEffect(this);
    m_dim->setOpacity(0.45);
    m_dim->setEnabled(false);
    setGraphicsEffect(m_dim);
  }
  QString spokenText() const { return m_text->text(); }
  // Wide enough for the text in two lines, with room for where the words break.
  QSize sizeHint() const override {
    // The text's share of the width is half its one-line length plus the slack: a text of 300
    // pixels asks for 300 / 2 * 1.2 = 180, to which the margins, the symbol and the gap are added.
    const qreal oneLine = QFontMetricsF(m_text->currentFont()).horizontalAdvance(m_text->text());
    const QMargins margins = layout()->contentsMargins();
    const int width = margins.left() + margins.right() + m_symbol->sizeHint().width() + layout()->spacing() +
                      static_cast<int>(std::ceil(oneLine / 2 * kTwoLineSlack));
    // The height is taken at this very width, so the hint agrees with what heightForWidth() tells
    // the layout.
    return {width, heightForWidth(width)};
  }
  bool hasHeightForWidth() const override { return true; }
  // Comes from the row layout, margins included, so a chip squeezed into a narrow column grows
  // taller when its text wraps.
  int heightForWidth(int width) const override { return layout()->totalHeightForWidth(width); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor fill = AppColors::color(AppColors::dangerFill);
    // A disabled chip does not react to the pointer, so it does not look ready to be pressed.
    if (underMouse() && isEnabled()) fill = fill.darker(104);
    p.setPen(QPen(AppColors::color(SchoolBellLook::sirenFill), 1));
    p.setBrush(fill);
    // The half-pixel inset centres the one-pixel outline on whole pixels; drawn on the bare
    // rectangle it would be blurred and cut off at the edges.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), AppRadius::s, AppRadius::s);
  }
  // Follows the event and not a setter, so the chip also dims when a widget above it is disabled.
  void changeEvent(QEvent* event) override {
    QAbstractButton::changeEvent(event);
    // The painted texts inside dim with the chip.
    if (event->type() == QEvent::EnabledChange) m_dim->setEnabled(!isEnabled());
  }

 private:
  BrandText* m_symbol = nullptr;
  BrandText* m_text = nullptr;
  QGraphicsOpacityEffect* m_dim = nullptr;
};

// One row of a setting: its label, its control and what it shows.
QWidget* bellSettingRow(const QString& name, QHBoxLayout** layout) {
  // The row is made without a parent and gets one when the caller adds it to a section's column;
  // until then the caller owns it. The layout handed back through the pointer belongs to the row.
  auto* row = new QWidget;
  row->setObjectName(name);
  *layout = new QHBoxLayout(row);
  (*layout)->setContentsMargins(0, AppSpace::xxs, 0, AppSpace::xxs);
  (*layout)->setSpacing(AppSpace::m);
  return row;
}

// A bare widget with a column of `spacing` for a section's content.
QWidget* bellSectionBody(QVBoxLayout** column, int spacing, const QString& name = {}) {
  // The column handed back belongs to the returned widget, so a caller that keeps it, as the
  // schedule and the history do, may use it only while that widget lives.
  auto* body = new QWidget;
  body->setObjectName(name);
  *column = new QVBoxLayout(body);
  (*column)->setContentsMargins(0, 0, 0, 0);
  (*column)->setSpacing(spacing);
  return body;
}

// Empties a column before it is filled again. Taking an item out of a layout leaves its widget
// alive under the parent, so both are deleted here, the widget first because it is reached through
// the item. An empty column ends the loop at once.
void clearBellRows(QVBoxLayout* rows) {
  while (QLayoutItem* item = rows->takeAt(0)) {
    delete item->widget();
    delete item;
  }
}

// A mark, a time and a text of at most two lines: one row of the plan or of the history.
QWidget* bellTimedRow(AppIconView* mark, const QString& time, const QString& text, const QString& name) {
  auto* row = new QWidget;
  row->setObjectName(name);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(AppSpace::s);
  // The history passes no mark, and its rows then begin with the time.
  if (mark) layout->addWidget(mark, 0, Qt::AlignTop);
  auto* clock = new AppText(BiText(time), {.role = AppType::label,
                                           .color = AppColors::secondaryText,
                                           .wrap = false,
                                           .name = QStringLiteral("rowTime")});
  // The time may not shrink below its own text, so a long announcement wraps in the space that is
  // left instead of squeezing the clock.
  clock->setMinimumWidth(clock->sizeHint().width());
  layout->addWidget(clock, 0, Qt::AlignTop);
  auto* words = new BrandText(BiText(text), AppType::body, AppColors::color(AppColors::onSurface), 2, 0, row);
  words->setObjectName(QStringLiteral("rowText"));
  layout->addWidget(words, 1);
  return row;
}

}  // namespace

BellAnnouncementPage::BellAnnouncementPage(kit::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container) {
  setObjectName(QStringLiteral("BellAnnouncementPage"));
  _build();
  // A change of the live class's week changes today's plan.
  m_container.listen(timetableProvider, this, [this] { refresh(); });
  // The builders leave the schedule and the history empty, the sound rows unmarked and the event
  // switches visible; this first call brings them all to the stored state.
  refresh();
}

// Sections appear on the page in the order they are added here. The last two start as empty
// columns, whose row layouts are kept so that they can be refilled.
void BellAnnouncementPage::_build() {
  auto* column = new PageColumn({.width = PageColumn::Width::wide, .name = QStringLiteral("bellPageColumn")});
  column->add(_buildAutomatic());
  column->add(_buildSound());
  column->add(_buildVolume());
  column->add(_buildTests());
  column->add(_buildAnnounce());

  // The section itself is kept as well as its rows, because refresh() hides it while the automatic
  // bell is off.
  m_scheduleSection =
      new BrandSection(BiText("Today's Schedule", "आज की घोषणा-सूची"), AppIcons::schedule,
                       bellSectionBody(&m_scheduleRows, AppSpace::s, QStringLiteral("scheduleRows")));
  m_scheduleSection->setObjectName(QStringLiteral("bellScheduleSection"));
  column->add(m_scheduleSection);
  // The history stays visible in every state, so only its row layout is kept.
  auto* history =
      new BrandSection(BiText("Announcement History", "घोषणा इतिहास"), AppIcons::history,
                       bellSectionBody(&m_historyRows, AppSpace::s, QStringLiteral("historyRows")));
  history->setObjectName(QStringLiteral("bellHistorySection"));
  column->add(history);
  column->addStretch();
  AppPageScaffold::fill(this, m_container, BiText("Bell & Announcements", "घंटी व घोषणाएँ"), column);
}

// Builds a labelled switch whose flips go through _change(). The switch's object name is built
// from the row's: "engineToggle" gives "engineToggleSwitch".
QWidget* BellAnnouncementPage::_eventToggle(BiText label, bool value, std::function<void(bool)> setter,
                                            const QString& name, AppSwitch** toggle) {
  QHBoxLayout* layout = nullptr;
  QWidget* row = bellSettingRow(name, &layout);
  layout->addWidget(new AppText(std::move(label), {.role = AppType::body}), 1);
  auto* control = new AppSwitch(row);
  control->setObjectName(name + QStringLiteral("Switch"));
  // Set before the signal is connected, otherwise merely showing a stored "on" would write it
  // back.
  control->setChecked(value);
  connect(control, &QAbstractButton::toggled, this,
          [this, setter = std::move(setter)](bool on) { _change([&] { setter(on); }); });
  layout->addWidget(control, 0, Qt::AlignVCenter);
  if (toggle) *toggle = control;
  return row;
}

// Builds a volume row and hands its slider and percent text to `controls` for refresh(). The
// caller still has to fill in `controls.stored`, which this method does not know.
QWidget* BellAnnouncementPage::_volumeSlider(BiText label, int value, std::function<void(int)> onChange,
                                             const QString& name, VolumeControls& controls) {
  QHBoxLayout* layout = nullptr;
  QWidget* row = bellSettingRow(name, &layout);
  auto* title = new AppText(std::move(label), {.role = AppType::body, .wrap = false});
  layout->addWidget(title);
  auto* slider = new QSlider(Qt::Horizontal, row);
  slider->setObjectName(name + QStringLiteral("Slider"));
  guardWheel(slider);
  slider->setRange(0, kVolumeSteps);
  // One key press or one click beside the handle moves a single position, which is 5 percent.
  slider->setSingleStep(1);
  slider->setPageStep(1);
  slider->setTickPosition(QSlider::NoTicks);
  // Placed before the connection below, so that showing the volume writes nothing.
  slider->setValue(volumeStepOf(value));
  slider->setToolTip(sliderPercentText(value));
  // The signal comes for each position passed during a drag, not just on release, so the volume is
  // stored while the handle is still moving.
  connect(slider, &QSlider::valueChanged, this, [this, onChange = std::move(onChange), slider](int step) {
    // Back from position to percentage: position 14 stores 70.
    const int percent = step * kVolumeStep;
    slider->setToolTip(sliderPercentText(percent));
    _change([&] { onChange(percent); });
  });
  layout->addWidget(slider, 1);
  auto* shown = new AppText(BiText(sliderPercentText(value)), {.role = AppType::label,
                                                               .align = Qt::AlignRight | Qt::AlignVCenter,
                                                               .wrap = false,
                                                               .name = name + QStringLiteral("Value")});
  shown->setMinimumWidth(kVolumeValueWidth);
  layout->addWidget(shown);
  controls.slider = slider;
  controls.value = shown;
  return row;
}

QWidget* BellAnnouncementPage::_buildAutomatic() {
  // The lambdas below keep this reference for as long as their switches exist, so the service
  // object must outlive the page and must not be replaced meanwhile.
  SchoolAnnouncementService& bell = m_container.read(schoolAnnouncementServiceProvider);
  QVBoxLayout* column = nullptr;
  QWidget* body = bellSectionBody(&column, AppSpace::xs);
  // The main switch is kept apart from m_eventSwitches: refresh() hides the rows in that list
  // while the bell is off, and this one must remain visible to turn it on again.
  column->addWidget(_eventToggle(
      BiText("Run the school on automatic announcements", "पूरा विद्यालय स्वचालित घोषणाओं पर चलाएँ"),
      bell.enabled(), [&bell](bool on) { bell.setEnabled(on); }, QStringLiteral("engineToggle"),
      &m_engineSwitch));
  column->addWidget(new AppText(
      BiText("Bell + Hindi voice at every period, break, and school start/end — timed from the timetable, "
             "works fully "
             "offline. Keep this PC connected to the school speaker.",
             "हर कालांश, अवकाश और स्कूल शुरू/छुट्टी पर घंटी + हिंदी घोषणा — समय-सारणी से अपने आप, पूरी तरह ऑफ़लाइन। इस PC "
             "को स्कूल के स्पीकर से जोड़े रखें।"),
      {.role = AppType::caption, .color = AppColors::secondaryText, .name = QStringLiteral("engineNote")}));

  // One event switch. `stored` is a function and not a value because refresh() asks it again each
  // time, which is how a refused change falls back to the old state.
  struct Spec {
    BiText label;
    const char* name;
    std::function<bool()> stored;
    std::function<void(bool)> setter;
  };
  const Spec specs[] = {
      {{"Morning welcome (5 min before start)", "सुबह का स्वागत (शुरू होने से 5 मिनट पहले)"},
       "welcomeToggle",
       [&bell] { return bell.welcomeEnabled(); },
       [&bell](bool on) { bell.setWelcomeEnabled(on); }},
      {{"Assembly call", "प्रार्थना सभा की घोषणा"},
       "assemblyToggle",
       [] { return bellPageFlag("bell_assembly_enabled"); },
       [&bell](bool on) { bell.setAssemblyEnabled(on); }},
      {{"Period start announcements", "कालांश प्रारम्भ की घोषणाएँ"},
       "periodsToggle",
       [] { return bellPageFlag("bell_periods_enabled"); },
       [&bell](bool on) { bell.setPeriodsEnabled(on); }},
      {{"End-of-period warning (1 min before)", "कालांश समाप्ति चेतावनी (1 मिनट पहले)"},
       "endWarnToggle",
       [] { return bellPageFlag("bell_endwarn_enabled"); },
       [&bell](bool on) { bell.setEndWarnEnabled(on); }},
      {{"Break / lunch announcements", "विश्राम / भोजन अवकाश की घोषणाएँ"},
       "breaksToggle",
       [] { return bellPageFlag("bell_breaks_enabled"); },
       [&bell](bool on) { bell.setBreaksEnabled(on); }},
      {{"School over announcement", "छुट्टी की घोषणा"},
       "overToggle",
       [&bell] { return bell.overEnabled(); },
       [&bell](bool on) { bell.setOverEnabled(on); }},
      {{"Special day greetings (15 Aug, 26 Jan…)", "विशेष दिवस संदेश (15 अगस्त, 26 जनवरी…)"},
       "specialDaysToggle",
       [&bell] { return bell.specialDaysEnabled(); },
       [&bell](bool on) { bell.setSpecialDaysEnabled(on); }},
  };
  for (const Spec& spec : specs) {
    AppSwitch* toggle = nullptr;
    QWidget* row =
        _eventToggle(spec.label, spec.stored(), spec.setter, QString::fromLatin1(spec.name), &toggle);
    column->addWidget(row);
    // refresh() needs all three: the row to hide, the switch to set and the function that reads
    // its value.
    m_eventSwitches.append({row, toggle, spec.stored});
  }
  auto* section =
      new BrandSection(BiText("Automatic School Bell", "स्वचालित स्कूल घंटी"), AppIcons::ringingBell, body);
  section->setObjectName(QStringLiteral("bellAutomaticSection"));
  return section;
}

QWidget* BellAnnouncementPage::_buildSound() {
  QVBoxLayout* column = nullptr;
  QWidget* body = bellSectionBody(&column, 0);
  for (BellStyle style : kChoosableBellStyles) {
    auto* row = new BellSoundRow(style, body);
    // The click only writes the style; the mark follows from the stored style in refresh(), so a
    // refused choice leaves the old one marked.
    connect(row, &QAbstractButton::clicked, this, [this, style] {
      _change([&] { m_container.read(schoolAnnouncementServiceProvider).setBellStyle(style); });
    });
    column->addWidget(row);
    // Nothing but a BellSoundRow may go into this list, since refresh() casts its entries back to
    // that type unchecked.
    m_soundRows.append({style, row});
  }
  auto* section = new BrandSection(BiText("Bell Sound", "घंटी की आवाज़"), AppIcons::notifications, body);
  section->setObjectName(QStringLiteral("bellSoundSection"));
  return section;
}

QWidget* BellAnnouncementPage::_buildVolume() {
  SchoolAnnouncementService& bell = m_container.read(schoolAnnouncementServiceProvider);
  QVBoxLayout* column = nullptr;
  QWidget* body = bellSectionBody(&column, AppSpace::xs);
  column->addWidget(_volumeSlider(
      BiText("Bell volume", "घंटी की आवाज़"), bell.bellVolume(), [&bell](int v) { bell.setBellVolume(v); },
      QStringLiteral("bellVolume"), m_bellVolume));
  // Has to be set before the constructor's first refresh(), because calling an empty function
  // there would throw.
  m_bellVolume.stored = [&bell] { return bell.bellVolume(); };
  column->addWidget(_volumeSlider(
      BiText("Announcement volume", "घोषणा की आवाज़"), bell.announceVolume(),
      [&bell](int v) { bell.setAnnounceVolume(v); }, QStringLiteral("announceVolume"), m_announceVolume));
  m_announceVolume.stored = [&bell] { return bell.announceVolume(); };
  column->addWidget(new AppText(
      BiText("Tip: also keep Windows volume at 100% and turn the speaker/amplifier knob up — how loud it "
             "actually gets "
             "in the ground depends on the speaker hardware.",
             "सुझाव: Windows का वॉल्यूम भी 100% रखें और स्पीकर/एम्पलीफ़ायर का नॉब बढ़ाएँ — मैदान में असली तेज़ी स्पीकर "
             "हार्डवेयर पर निर्भर करती है।"),
      {.role = AppType::caption, .color = AppColors::secondaryText, .name = QStringLiteral("volumeTip")}));
  auto* section = new BrandSection(BiText("Volume (PA mixer)", "वॉल्यूम (PA मिक्सर)"), AppIcons::volumeUp, body);
  section->setObjectName(QStringLiteral("bellVolumeSection"));
  return section;
}

QWidget* BellAnnouncementPage::_buildTests() {
  auto* body = new QWidget;
  auto* flow = new FlowLayout(body, AppSpace::s, AppSpace::s);
  flow->setContentsMargins(0, 0, 0, 0);
  struct Spec {
    BiText label;
    const char* name;
    std::function<void()> action;
  };
  // The bell test gives no style and so rings the configured one, while the siren test names its
  // own. The speaker test speaks without a bell, to judge the voice alone; the announcement test
  // takes the full path of bell and then voice.
  const Spec specs[] = {
      {{"🔔 Test bell", "🔔 घंटी टेस्ट"}, "testBell", [this] { _testRing(std::nullopt); }},
      {{"🔊 Test speaker", "🔊 स्पीकर टेस्ट"},
       "testSpeaker",
       [this] { _announceNow(kSpeakerTestText, false, false); }},
      {{"🎤 Test announcement", "🎤 घोषणा टेस्ट"},
       "testAnnouncement",
       [this] { _announceNow(kAnnouncementTestText, false, true); }},
      {{"🚨 Test siren", "🚨 सायरन टेस्ट"}, "testSiren", [this] { _testRing(BellStyle::siren); }},
  };
  for (const Spec& spec : specs) {
    auto* button = new AppButton(spec.label, spec.action, {.variant = AppButtonVariant::outlined});
    button->setObjectName(QString::fromLatin1(spec.name));
    flow->addWidget(button);
    // Kept so that refresh() can lock all four buttons while any one of them, or another
    // announcement from this page, is running.
    m_testButtons.append(button);
  }
  auto* section = new BrandSection(BiText("Speaker Testing", "स्पीकर टेस्ट"), AppIcons::volumeUp, body);
  section->setObjectName(QStringLiteral("bellTestSection"));
  return section;
}

QWidget* BellAnnouncementPage::_buildAnnounce() {
  QVBoxLayout* column = nullptr;
  QWidget* body = bellSectionBody(&column, AppSpace::s);
  column->addWidget(new AppText(
      BiText("Emergency — one tap speaks across the school:", "आपातकाल — एक टैप में पूरे विद्यालय में घोषणा:"),
      {.role = AppType::label, .color = SchoolBellLook::sirenFill}));
  auto* chips = new QWidget;
  chips->setObjectName(QStringLiteral("emergencyChips"));
  auto* flow = new EqualColumnsLayout(chips, AppSpace::s, AppSpace::s);
  flow->setContentsMargins(0, 0, 0, 0);
  for (const EmergencyPreset& preset : kEmergencyPresets) {
    auto* chip = new PresetChip(preset, chips);
    const QString text = preset.spokenText();
    // One tap announces at once, without a question in between. The bell flag is left at its
    // default because the emergency branch of _announceNow() does not use it.
    connect(chip, &QAbstractButton::clicked, this, [this, text] { _announceNow(text, true); });
    flow->addWidget(chip);
    m_presetChips.append(chip);
  }
  column->addWidget(chips);
  column->addWidget(
      new AppText(BiText("Custom — type anything, AI speaks it:", "अपनी घोषणा — कुछ भी लिखें, AI बोल देगा:"),
                  {.role = AppType::label}));
  m_customField = new TextArea({.hint = BiText("e.g. Tomorrow is a holiday.", "जैसे: कल विद्यालय में अवकाश रहेगा।"),
                                .lines = 2,
                                .name = QStringLiteral("customAnnouncement")});
  column->addWidget(m_customField);
  m_announceButton = new AppButton(BiText("Announce", "घोषणा करें"),
                                   [this] {
                                     // Read at the press, so the latest text counts. A field of
                                     // nothing but spaces announces nothing, and the text stays in
                                     // the field afterwards, ready to be repeated.
                                     const QString text = m_customField->text().trimmed();
                                     if (!text.isEmpty()) _announceNow(text, false, true);
                                   },
                                   {.labelWhileLoading = true, .icon = AppIcons::campaign});
  m_announceButton->setObjectName(QStringLiteral("announceButton"));
  column->addWidget(m_announceButton, 0, Qt::AlignLeft);
  auto* section = new BrandSection(BiText("Announce Now", "अभी घोषणा करें"), AppIcons::campaign, body);
  section->setObjectName(QStringLiteral("bellAnnounceSection"));
  return section;
}

// Runs one setting's write and turns its failure into a message. This is called from signal
// handlers, and Qt does not support exceptions that leave those. A refusal shows its own words;
// another standard exception is introduced as a setting that could not be saved.
void BellAnnouncementPage::_change(const std::function<void()>& write) {
  try {
    write();
  } catch (const StateError& refused) {
    AppSnackBar::show(this, refused.message(), {.background = AppColors::color(AppColors::danger)});
  } catch (const std::exception& failed) {
    AppSnackBar::show(
        this,
        ::tr("The setting could not be saved: ", "सेटिंग सहेजी नहीं जा सकी: ") + QString::fromUtf8(failed.what()),
        {.background = AppColors::color(AppColors::danger)});
  }
  // Runs after a failure too: a switch flipped to on whose write was refused goes back to off
  // here.
  refresh();
}

// Brings every control in line with the stored settings and m_busy. It may be called at any time
// after building and writes nothing, because the signals of the switches and sliders are blocked
// while they are set.
void BellAnnouncementPage::refresh() {
  SchoolAnnouncementService& bell = m_container.read(schoolAnnouncementServiceProvider);
  const bool engineOn = bell.enabled();
  {
    // Unblocked, a changed switch would emit its signal, write the value again through _change()
    // and enter refresh() a second time.
    const QSignalBlocker quiet(m_engineSwitch);
    m_engineSwitch->setChecked(engineOn);
  }
  for (const EventSwitch& s : m_eventSwitches) {
    const QSignalBlocker quiet(s.toggle);
    s.toggle->setChecked(s.stored());
    // Hiding the rows leaves their stored values alone, so the same choices return when the bell
    // is switched on again.
    s.row->setVisible(engineOn);
  }
  // A stored style that has no row on this page leaves all rows unmarked.
  const BellStyle style = bell.bellStyle();
  for (const auto& [rowStyle, row] : m_soundRows)
    static_cast<BellSoundRow*>(row)->setMarked(rowStyle == style);
  for (VolumeControls* v : {&m_bellVolume, &m_announceVolume}) {
    const int stored = v->stored();
    // Without the block, moving the handle to the nearest position would store that position: a
    // volume of 72 would become 70 just by being shown.
    const QSignalBlocker quiet(v->slider);
    // A handle being dragged is left where the hand holds it. The text and the tooltip still show
    // the stored volume, so during a drag with failing writes they stay at the old number.
    if (!v->slider->isSliderDown()) v->slider->setValue(volumeStepOf(stored));
    v->slider->setToolTip(sliderPercentText(stored));
    v->value->setText(BiText(sliderPercentText(stored)));
  }
  // m_busy covers only what this page started. During an automatic announcement the buttons stay
  // usable, and a manual one then waits its turn in the service.
  for (AppButton* button : m_testButtons) button->button()->setEnabled(!m_busy);
  for (QAbstractButton* chip : m_presetChips) chip->setEnabled(!m_busy);
  m_announceButton->setLabel(m_busy ? BiText("Speaking…", "बोला जा रहा है…") : BiText("Announce", "घोषणा करें"));
  m_announceButton->setLoading(m_busy);
  m_announceButton->button()->setEnabled(!m_busy);
  m_scheduleSection->setVisible(engineOn);
  // The plan is computed only when it can be seen; rows left from before stay hidden and are
  // replaced at the next refresh with the bell on.
  if (engineOn) _refreshSchedule();
  // Refreshed in either state, since announcements can be made by hand from this page while the
  // automatic bell is off.
  _refreshHistory();
}

void BellAnnouncementPage::_refreshSchedule() {
  clearBellRows(m_scheduleRows);
  SchoolAnnouncementService& bell = m_container.read(schoolAnnouncementServiceProvider);
  // The date and the periods both come from this one reading of the clock, so around midnight they
  // cannot belong to different days.
  const kit::LocalDateTime now = kit::LocalDateTime::now();
  const QDate today(now.year(), now.month(), now.day());
  const QList<Period> periods = m_container.read(timetableProvider).state().periodsForDay(now);
  const QList<AnnouncementEvent> plan = bell.planForDay(today, periods);
  if (plan.isEmpty()) {
    m_scheduleRows->addWidget(
        new AppText(BiText("No periods on the timetable today — nothing will be announced.",
                           "आज समय-सारणी में कोई कालांश नहीं — कोई घोषणा नहीं होगी।"),
                    {.color = AppColors::secondaryText, .name = QStringLiteral("noPlan")}));
    return;
  }
  for (const AnnouncementEvent& event : plan) {
    // Looks up the once-only record under today's date, so an event with the same id on another
    // day does not count.
    const bool fired = bell.alreadyFired(today, event.id);
    // Having been announced wins over the kind of event: an event with a bell shows the ringing
    // bell until it has fired and the check mark after that.
    const AppIcon icon = fired            ? AppIcons::checkCircle
                         : event.withBell ? AppIcons::ringingBell
                                          : AppIcons::speakingHead;
    auto* mark = new AppIconView(
        icon, {.size = 20, .color = fired ? SchoolBellLook::announced : SchoolBellLook::planned});
    // Chosen in the same order as the icon above; the two have to be changed together.
    mark->setObjectName(fired            ? QStringLiteral("markFired")
                        : event.withBell ? QStringLiteral("markBell")
                                         : QStringLiteral("markVoice"));
    m_scheduleRows->addWidget(bellTimedRow(mark, kit::formatDate(event.at, u"HH:mm"), event.text,
                                           QStringLiteral("planRow_") + event.id));
  }
}

void BellAnnouncementPage::_refreshHistory() {
  clearBellRows(m_historyRows);
  const QList<QVariantMap> log = m_container.read(schoolAnnouncementServiceProvider).log();
  if (log.isEmpty()) {
    m_historyRows->addWidget(
        new AppText(BiText("Nothing announced yet.", "अभी तक कोई घोषणा नहीं हुई।"),
                    {.color = AppColors::secondaryText, .name = QStringLiteral("noHistory")}));
    return;
  }
  // The log comes newest first, so stopping at the limit drops the oldest entries.
  for (qsizetype i = 0; i < log.size() && i < kHistoryShown; ++i) {
    const QVariantMap& entry = log[i];
    // An announcement nobody heard says so, with the reason, under its text.
    const QString unheard = entry.value(QStringLiteral("unheard")).toString();
    // A missing or unreadable time leaves the time column empty, and the entry is still listed.
    QWidget* row = bellTimedRow(nullptr, historyTime(entry.value(QStringLiteral("at"))),
                                entry.value(QStringLiteral("text")).toString(), QStringLiteral("historyRow"));
    if (!unheard.isEmpty()) {
      // Nobody heard it: the reason stands in red under the row.
      auto* column = new QWidget;
      column->setObjectName(QStringLiteral("historyRowUnheard"));
      auto* lines = new QVBoxLayout(column);
      lines->setContentsMargins(0, 0, 0, 0);
      lines->setSpacing(0);
      lines->addWidget(row);
      lines->addWidget(new AppText(BiText(SchoolAnnouncementService::unheardMessage(unheard)),
                                   {.role = AppType::caption.weighted(600),
                                    .color = AppColors::danger,
                                    .name = QStringLiteral("historyUnheard")}));
      // The wrapping column now owns the plain row and takes its place, so the line after this
      // block adds the right widget in both cases.
      row = column;
    }
    m_historyRows->addWidget(row);
  }
}

void BellAnnouncementPage::_announceNow(const QString& text, bool emergency, bool withBell) {
  // At most one announcement from this page runs at a time; a second request is dropped, not
  // queued.
  if (m_busy) return;
  SchoolAnnouncementService& bell = m_container.read(schoolAnnouncementServiceProvider);
  // The service's coroutine starts running at this call, before _run() is entered. It takes the
  // text by value, so it does not depend on the caller's string once it is suspended.
  _run(emergency ? bell.announceEmergency(text) : bell.announce(text, withBell));
}

void BellAnnouncementPage::_testRing(std::optional<BellStyle> style) {
  if (m_busy) return;
  // An empty style is passed on as it is, and the service then rings the configured one.
  _run(m_container.read(schoolAnnouncementServiceProvider).ringBellOnly(style));
}

void BellAnnouncementPage::_run(QCoro::Task<std::optional<QString>> action) {
  // Must be set before the wait begins. A task that has already ended lets _await() run straight
  // through to _finish(), and setting the flag after that would lock the buttons for good.
  m_busy = true;
  refresh();
  // The page is handed over as a guarded pointer because it may be closed while the voice is still
  // speaking.
  kit::detached(_await(QPointer<BellAnnouncementPage>(this), std::move(action)),
                QStringLiteral("BellAnnouncementPage"));
}

// Waits for the action and reaches the page only through `page`, so it can outlive it. Closing the
// page does not stop the announcement.
QCoro::Task<> BellAnnouncementPage::_await(QPointer<BellAnnouncementPage> page,
                                           QCoro::Task<std::optional<QString>> action) {
  std::exception_ptr failure;
  std::optional<QString> unheard;
  try {
    unheard = co_await std::move(action);
  } catch (...) {
    // Held back instead of thrown at once, so that the page is unlocked after a failure as well.
    failure = std::current_exception();
  }
  // Null once the page has been destroyed, and then there is nothing to unlock. After a failure
  // `unheard` is still empty, so the page shows no message of its own.
  if (page) page->_finish(unheard);
  // Not the page's to handle: the failure goes on to the detached work's report.
  if (failure) std::rethrow_exception(failure);
}

void BellAnnouncementPage::_finish(const std::optional<QString>& unheard) {
  // Cleared before refresh(), which reads it to enable the buttons and restore the "Announce"
  // label. The same refresh brings the new entry into the history.
  m_busy = false;
  refresh();
  // Nothing was heard: the school must not take the announcement as made.
  if (unheard)
    AppSnackBar::show(this, SchoolAnnouncementService::unheardMessage(*unheard),
                      {.background = AppColors::color(AppColors::danger)});
}
