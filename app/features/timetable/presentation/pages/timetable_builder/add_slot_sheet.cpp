/*
 * Builds the bottom sheet that collects a slot's label, its duration and, for taught kinds, a
 * teacher and a room. The constructor copies the given draft into m_duration and m_aiTeacher,
 * _build creates the widgets from them, and _refresh brings chips and visibility in line with the
 * state. Tapping a length or the AI box, or changing the label or teacher text, leads back to
 * _refresh. setTeachers can fill the teacher chips once the sheet is already open, and submit
 * reads the fields, emits the slot and closes the sheet.
 */
#include "features/timetable/presentation/pages/timetable_builder/add_slot_sheet.h"

#include "core/theme/app_tokens.h"
#include "features/timetable/presentation/pages/timetable_builder/builder_day_rules.h"
#include "shared/widgets/app_text.h"
#include "shared/widgets/choice_chip.h"
#include "shared/widgets/common_primary_button.h"
#include "shared/widgets/flow_layout.h"
#include "shared/widgets/page_column.h"
#include "shared/widgets/text_field.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

constexpr qreal kSheetShare = 0.9;

}  // namespace

// The duration and the AI flag are taken from the draft before _build, because _build ticks the AI
// box and fills the teacher field from m_aiTeacher. Without a draft both keep their defaults, 30
// minutes and AI teacher on.
AddSlotSheet::AddSlotSheet(SlotType type, std::optional<SlotDraft> initial, QWidget* page)
    : AppBottomSheet({.heightShare = kSheetShare, .name = QStringLiteral("addSlotSheet")}, page),
      m_type(type) {
  m_editing = initial.has_value();
  if (initial) {
    m_duration = initial->durationMinutes;
    // A blank teacher name is how a draft says "AI teacher", so a name of spaces ticks the box as
    // well. submit writes the same form back.
    m_aiTeacher = initial->teacher.trimmed().isEmpty();
  }
  _build(initial);
  _refresh();
}

void AddSlotSheet::_build(const std::optional<SlotDraft>& initial) {
  auto* body = new PageColumn({.width = PageColumn::Width::full,
                               .spacing = AppSpace::m,
                               .padding = QMargins(0, 0, AppSpace::xs, 0),
                               .name = QStringLiteral("addSlotBody")},
                              panel());
  column()->addWidget(body, 1);

  // The kind's label is read once, in the language shown as the sheet opens.
  const QString kind = slotTypeLabel(m_type);
  m_title =
      body->add(new AppText(m_editing ? BiText(QStringLiteral("Edit ") + kind, QStringLiteral("बदलें ") + kind)
                                      : BiText(QStringLiteral("Add ") + kind, QStringLiteral("जोड़ें ") + kind),
                            {.role = AppType::title, .name = QStringLiteral("addSlotTitle")}));

  m_label = body->add(
      new TextField({.label = m_type == SlotType::normal ? BiText("Subject", "विषय") : BiText("Label", "नाम"),
                     .name = QStringLiteral("slotLabel")}));
  // A new period starts with no subject and cannot be submitted until one is typed, while a new
  // break or lunch starts with its kind's name and can be added at once.
  m_label->setText(initial ? initial->label : (m_type == SlotType::normal ? QString() : kind));
  connect(m_label->edit(), &QLineEdit::textChanged, this, [this] { _refresh(); });

  body->add(
      new AppText(BiText("Duration", "अवधि"), {.role = AppType::label, .color = AppColors::secondaryText}));
  auto* chips = new QWidget;
  auto* flow = new FlowLayout(chips, AppSpace::s, AppSpace::s);
  flow->setContentsMargins(0, 0, 0, 0);
  for (int minutes : standardSlotLengths()) {
    auto* chip =
        new ChoiceChip(BiText(QString::number(minutes)),
                       {.minimumWidth = 44, .name = QStringLiteral("slotDuration_%1").arg(minutes)}, chips);
    connect(chip, &QAbstractButton::clicked, this, [this, minutes] { chooseDuration(minutes); });
    flow->addWidget(chip);
    m_durationChips << chip;
  }
  body->add(chips);

  if (hasTeacherConcept()) {
    // Box first, then its text as a label of the look system (it follows the language and the display
    // mode); a tap on the text ticks the box too.
    auto* aiRow = new QHBoxLayout;
    aiRow->setSpacing(AppSpace::s);
    m_aiBox = new QCheckBox;
    m_aiBox->setObjectName(QStringLiteral("slotAiTeacher"));
    // Set before the toggled signal is connected, so the starting tick does not call _refresh
    // while the teacher widgets below are still null.
    m_aiBox->setChecked(m_aiTeacher);
    connect(m_aiBox, &QCheckBox::toggled, this, [this](bool on) {
      m_aiTeacher = on;
      _refresh();
    });
    m_aiText =
        new AppText(BiText("No teacher assigned — AI Teacher will teach", "कोई टीचर नहीं — AI टीचर पढ़ाएगा"),
                    {.role = AppType::body, .name = QStringLiteral("slotAiTeacherText")});
    m_aiText->setCursor(Qt::PointingHandCursor);
    m_aiText->installEventFilter(this);
    aiRow->addWidget(m_aiBox, 0, Qt::AlignVCenter);
    aiRow->addWidget(m_aiText, 1);
    body->addLayout(aiRow);
    m_teacher = body->add(new TextField(
        {.label = BiText("Teacher name", "टीचर का नाम"), .name = QStringLiteral("slotTeacher")}));
    m_teacher->setText(m_aiTeacher || !initial ? QString() : initial->teacher);
    connect(m_teacher->edit(), &QLineEdit::textChanged, this, [this] { _refresh(); });
    // Starts without chips and stays hidden until setTeachers delivers at least one name.
    m_teacherChoice = body->add(new QWidget);
    m_teacherChoice->setObjectName(QStringLiteral("slotTeacherChoice"));
    auto* teacherFlow = new FlowLayout(m_teacherChoice, AppSpace::s, AppSpace::s);
    teacherFlow->setContentsMargins(0, 0, 0, 0);
    m_room = body->add(new TextField({.label = BiText("Room / Lab (optional)", "कमरा / लैब (वैकल्पिक)"),
                                      .hint = BiText("e.g. Room 12, Physics Lab", "जैसे कमरा 12, फ़िज़िक्स लैब"),
                                      .name = QStringLiteral("slotRoom")}));
    m_room->setText(initial ? initial->room : QString());
  }
  body->addStretch();

  m_submit = new CommonPrimaryButton(m_editing ? BiText("Save", "सेव करें") : BiText("Add", "जोड़ें"),
                                     [this] { submit(); }, {.fullWidth = true});
  m_submit->setObjectName(QStringLiteral("slotSubmit"));
  column()->addWidget(m_submit);
}

// Brings the widgets in line with m_duration, m_aiTeacher and the typed teacher. A duration is
// matched by chip label, so 30 selects the chip reading "30"; an edited slot with a length not on
// offer selects none and keeps its length until a chip is tapped. The teacher widgets are null for
// kinds without a teacher, hence the checks.
void AddSlotSheet::_refresh() {
  for (ChoiceChip* chip : m_durationChips) chip->setSelected(chip->label() == QString::number(m_duration));
  if (m_teacher) m_teacher->setVisible(!m_aiTeacher);
  if (m_teacherChoice) {
    const QString typed = m_teacher->text().trimmed();
    for (ChoiceChip* chip : m_teacherChips)
      chip->setSelected(chip->property("teacherName").toString() == typed);
    m_teacherChoice->setVisible(!m_aiTeacher && !m_teacherChips.isEmpty());
  }
}

void AddSlotSheet::setTeachers(const QStringList& names) {
  // Kinds without a teacher never build the holder, so a list handed to them is ignored.
  if (!m_teacherChoice) return;
  qDeleteAll(m_teacherChips);
  m_teacherChips.clear();
  QStringList offered;
  for (const QString& raw : names) {
    const QString name = raw.trimmed();
    if (name.isEmpty() || offered.contains(name)) continue;
    offered << name;
    // Names are typed by people: a chip paints its label as plain text.
    auto* chip = new ChoiceChip(BiText(name), {.name = QStringLiteral("slotTeacherChip")}, m_teacherChoice);
    chip->setProperty("teacherName", name);
    // Filling the field fires textChanged, and _refresh then marks this chip as selected; typing
    // the same name by hand marks it too.
    connect(chip, &QAbstractButton::clicked, this, [this, name] { m_teacher->setText(name); });
    m_teacherChoice->layout()->addWidget(chip);
    m_teacherChips << chip;
  }
  _refresh();
}

bool AddSlotSheet::showsTeacherChoice() const {
  // Asks about visibility relative to the panel, so the answer holds even while the sheet itself
  // is not on screen.
  return m_teacherChoice && m_teacherChoice->isVisibleTo(panel());
}

// A left-button release on the text toggles the box, whose toggled signal updates m_aiTeacher and
// redraws. Returning true ends that event here; the rest goes on to the base sheet's filter.
bool AddSlotSheet::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_aiText && event->type() == QEvent::MouseButtonRelease &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    m_aiBox->toggle();
    return true;
  }
  return AppBottomSheet::eventFilter(watched, event);
}

bool AddSlotSheet::showsTeacherField() const {
  return m_teacher && m_teacher->isVisibleTo(panel());
}

void AddSlotSheet::chooseDuration(int minutes) {
  m_duration = minutes;
  _refresh();
}

void AddSlotSheet::submit() {
  const QString label = m_label->text().trimmed();
  if (label.isEmpty()) return;
  const bool taught = hasTeacherConcept();
  // A name typed before the AI box was ticked stays in the hidden field, so the teacher is blanked
  // here rather than read from it.
  const SlotDraft slot{.type = m_type,
                       .label = label,
                       .durationMinutes = m_duration,
                       .teacher = taught && !m_aiTeacher ? m_teacher->text().trimmed() : QString(),
                       .room = taught ? m_room->text().trimmed() : QString()};
  emit submitted(slot);
  dismiss();
}

// The sheet is parented to the whole window, not to the widget that asked for it. The caller
// connects to submitted on the returned sheet.
AddSlotSheet* showAddSlotSheet(QWidget* context, SlotType type, std::optional<SlotDraft> initial) {
  QWidget* window = context ? context->window() : nullptr;
  if (!window) return nullptr;
  auto* sheet = new AddSlotSheet(type, std::move(initial), window);
  sheet->open();
  return sheet;
}
