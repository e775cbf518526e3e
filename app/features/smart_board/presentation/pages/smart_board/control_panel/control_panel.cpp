/*
 * Shows the teacher's column: the choice of mode, class, subject and chapter with the classroom
 * cards, or the register in place of both. The state lives in the container's providers, not in
 * the widgets: a tap writes to them, their subscriptions call _rebuildChoice, and that computes a
 * fresh ControlPanelView from _inputs and builds the choice anew from it. A change of chapter also
 * records the lesson before the rebuild. _showRegister swaps column and register, and the size
 * hint follows whichever of the two is in use.
 */
#include "features/smart_board/presentation/pages/smart_board/control_panel/control_panel.h"

#include "core/lesson_sync/unified_lesson_notifier.h"
#include "core/theme/app_tokens.h"
#include "features/ai_teacher/presentation/ai_teacher_look.h"
#include "features/ai_teacher/presentation/widgets/ai_teacher_panel.h"
#include "features/content/presentation/providers/content_scan_notifier.h"
#include "features/content/presentation/providers/selected_chapter_notifier.h"
#include "features/content/presentation/providers/teaching_selection_providers.h"
#include "features/online_class/data/online_chapters_from_links.h"
#include "features/online_class/data/online_class_link_service.h"
#include "features/school_bell/presentation/emergency_siren_button.h"
#include "features/smart_board/presentation/pages/smart_board/control_panel/control_panel_cards.h"
#include "features/smart_board/presentation/pages/smart_board/control_panel/control_panel_parts.h"
#include "features/smart_board/presentation/pages/smart_board/control_panel/inline_register_panel.h"
#include "features/smart_board/presentation/providers/smart_board_cells.h"
#include "features/timetable/presentation/today_schedule_widget.h"
#include "kit/box_store.h"
#include "shared/widgets/choice_chip.h"
#include "shared/widgets/equal_columns_layout.h"

#include <QEvent>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

namespace {

// Wraps `inner` in a named widget without margins. The layout reparents `inner` to the slot, so it
// may be made without a parent; with no `inner` the slot has no layout and the caller sets one, as
// aiTeacherSlot does.
QWidget* controlPanelSlot(const QString& name, QWidget* parent, QWidget* inner = nullptr) {
  auto* slot = new QWidget(parent);
  slot->setObjectName(name);
  if (inner) {
    auto* layout = new QVBoxLayout(slot);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(inner);
  }
  return slot;
}

// The AI teacher's chat in a strip of its own height.
QWidget* aiTeacherSlot(kit::ProviderContainer& container, QWidget* parent) {
  QWidget* slot = controlPanelSlot(QStringLiteral("aiTeacherSlot"), parent);
  auto* inside = new QVBoxLayout(slot);
  inside->setContentsMargins(0, 0, 0, 0);
  inside->addWidget(new AITeacherPanel(container, slot));
  slot->setFixedHeight(AiTeacherSize::boardStripHeight);
  return slot;
}

struct ModeButtonSpec {
  ContentKind kind;
  AppIcon icon;
  BiText label;
  QRgb color;
};

}  // namespace

ControlPanel::ControlPanel(kit::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container) {
  setObjectName(QStringLiteral("controlPanel"));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);

  m_scroll = new QScrollArea(this);
  m_scroll->setObjectName(QStringLiteral("controlPanelColumn"));
  m_scroll->setFrameShape(QFrame::NoFrame);
  m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  m_scroll->setWidgetResizable(true);
  auto* content = new QWidget;
  content->setObjectName(QStringLiteral("controlPanelContent"));
  content->setAutoFillBackground(true);
  QPalette palette = content->palette();
  palette.setColor(QPalette::Window, AppColors::color(AppColors::surface));
  content->setPalette(palette);
  m_columnLayout = new QVBoxLayout(content);
  m_columnLayout->setContentsMargins(AppSpace::s, AppSpace::m, AppSpace::s, AppSpace::l);
  m_columnLayout->setSpacing(AppSpace::m);
  // The siren holds index 0 of the column and the schedule follows it; _rebuildChoice puts the
  // first choice between them at index 1, so a widget added above the schedule would shift that
  // place.
  m_columnLayout->addWidget(controlPanelSlot(QStringLiteral("emergencySirenSlot"), content,
                                             new EmergencySirenButton(container, false)));
  m_columnLayout->addWidget(
      controlPanelSlot(QStringLiteral("todayScheduleSlot"), content, new TodayScheduleWidget(container)));
  m_columnLayout->addWidget(aiTeacherSlot(container, content));
  m_columnLayout->addWidget(new ControlPanelCards(container, content));
  m_columnLayout->addStretch(1);
  m_scroll->setWidget(content);
  // Its height is the panel's size hint: a change of it is a change of the panel's.
  content->installEventFilter(this);
  outer->addWidget(m_scroll);

  const auto rebuild = [this] { _rebuildChoice(); };
  kit::subscribe(this, &container.read(contentScanProvider), rebuild);
  kit::subscribe(this, &container.read(sbContentKindProvider), rebuild);
  kit::subscribe(this, &container.read(selectedClassProvider), rebuild);
  kit::subscribe(this, &container.read(selectedSubjectProvider), rebuild);
  kit::subscribe(this, &container.read(sbAwaitingFreshPickProvider), rebuild);
  // The lesson is recorded here rather than in _chooseChapter, so a chapter chosen elsewhere, as
  // in the register, is recorded too.
  kit::subscribe(this, &container.read(selectedChapterProvider), [this] {
    _recordLesson();
    _rebuildChoice();
  });
  kit::subscribe(this, &container.read(sbRegisterShownProvider), [this] { _showRegister(); });
  // The saved online links are an input of the choice as well. An empty key is taken as a change
  // of the whole box; of the other keys only those of links lead to a rebuild.
  try {
    connect(&kit::BoxStore::instance().box(QStringLiteral("settings")), &kit::Box::changed, this,
            [this](const QString& key) {
              if (key.isEmpty() || key.startsWith(QLatin1String("onlineLink::"))) _rebuildChoice();
            });
  } catch (const std::exception&) {
    // Without the settings box there are no saved links to follow.
  }
  // Brings both parts in line with the state that already stood before the panel was made.
  _rebuildChoice();
  _showRegister();
}

void ControlPanel::switchModeAskFresh(kit::ProviderContainer& container, ContentKind kind) {
  container.read(sbContentKindProvider).setState(kind);
  // Class and subject are emptied before the fresh pick is flagged; from then on the panel does
  // not fall back on those of the chapter being taught.
  container.read(selectedClassProvider).setState(std::nullopt);
  container.read(selectedSubjectProvider).setState(std::nullopt);
  container.read(sbAwaitingFreshPickProvider).setState(true);
}

ControlPanelInputs ControlPanel::_inputs() const {
  ControlPanelInputs in;
  const ScanState& scan = m_container.read(contentScanProvider).state();
  in.lists = panelModeLists(scan.chapters, onlineChaptersFromLinks(m_container.read(onlineClassLinkServiceProvider)));
  in.stored = m_container.read(sbContentKindProvider).state();
  in.awaitingFreshPick = m_container.read(sbAwaitingFreshPickProvider).state();
  in.chosenClass = m_container.read(selectedClassProvider).state();
  in.chosenSubject = m_container.read(selectedSubjectProvider).state();
  in.taught = m_container.read(selectedChapterProvider).state();
  return in;
}

void ControlPanel::_rebuildChoice() {
  m_view = controlPanelView(_inputs());
  // The old choice may hold the chip whose tap led here: it goes once its handler has returned.
  const int at = m_choice ? m_columnLayout->indexOf(m_choice.data()) : 1;
  if (m_choice) {
    // Taken out of the layout and hidden at once, as the deferred delete would otherwise leave the
    // old choice beside the new one for a while. Its index was read before this because indexOf
    // gives -1 after the removal, and inserting at -1 appends at the end of the column.
    m_columnLayout->removeWidget(m_choice);
    m_choice->hide();
    m_choice->deleteLater();
  }
  // These pointers lead into the old choice and are handed out by the accessors, so they are
  // emptied together with it.
  m_modeButtons.clear();
  m_classChips.clear();
  m_subjectChips.clear();
  m_hint = nullptr;
  m_selector = nullptr;

  auto* choice = new QWidget;
  choice->setObjectName(QStringLiteral("choiceSlot"));
  auto* column = new QVBoxLayout(choice);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(AppSpace::s);
  // The tap handlers hold this pointer and copies of their values, not references into m_view,
  // which a tap's own rebuild overwrites.
  kit::ProviderContainer* container = &m_container;

  if (m_view.showsModeRow) {
    const QList<ModeButtonSpec> specs{
        {ContentKind::video, AppIcons::smartDisplay, BiText("Offline Class", "ऑफलाइन क्लास"), AppAccents::teal},
        {ContentKind::online, AppIcons::language, BiText("Online Class", "ऑनलाइन क्लास"), AppColors::danger},
        {ContentKind::ebook, AppIcons::menuBook, BiText("e Book", "e बुक"), AppAccents::purple}};
    // Three equal buttons side by side; where a label would not fit its third (Hindi on a laptop, the
    // larger type of the accessibility mode) they stand one under another at full width.
    auto* rowBox = new QWidget;
    rowBox->setObjectName(QStringLiteral("modeRow"));
    auto* row = new EqualColumnsLayout(rowBox, AppSpace::s, AppSpace::s);
    for (const ModeButtonSpec& spec : specs) {
      const ContentKind kind = spec.kind;
      auto* button = panelChoice(spec.icon, spec.label, kind == m_view.shown, spec.color,
                                          [container, kind] { switchModeAskFresh(*container, kind); });
      button->setObjectName(QStringLiteral("modeButton"));
      row->addWidget(button);
      m_modeButtons.append(button);
    }
    column->addWidget(rowBox);
  }

  for (const QString& name : m_view.classChips) {
    // The chip shows the name with its underscores blanked, but the tap stores the name as it is,
    // since classInForce is compared with that form.
    m_classChips.append(panelChoice(
        AppIcons::school, BiText(panelBlankUnderscores(name)), m_view.classInForce == name, AppColors::primary,
        [container, name] {
          container->read(selectedClassProvider).setState(name);
          // A subject belongs to the class it was picked in, so a new class drops it; a subject
          // tap below leaves the class alone. The fresh pick ends last, once the class is stored.
          container->read(selectedSubjectProvider).setState(std::nullopt);
          container->read(sbAwaitingFreshPickProvider).setState(false);
        },
        PanelChoiceShape::chip));
  }
  // An empty list adds no wrap; the column's item count decides further down whether the choice
  // shows at all.
  if (!m_classChips.isEmpty()) column->addWidget(chipWrap(m_classChips));
  for (const QString& subject : m_view.subjectChips) {
    m_subjectChips.append(panelChoice(
        AppIcons::book, BiText(subject), m_view.subjectInForce == subject, AppColors::warning,
        [container, subject] {
          container->read(selectedSubjectProvider).setState(subject);
          container->read(sbAwaitingFreshPickProvider).setState(false);
        },
        PanelChoiceShape::chip));
  }
  if (!m_subjectChips.isEmpty()) column->addWidget(chipWrap(m_subjectChips));

  // At most one of hint and selector exists after a rebuild, and with `nothing` both stay null.
  switch (m_view.followUp) {
    case PanelFollowUp::nothing: break;
    case PanelFollowUp::chooseClass:
      m_hint = new PickHint(BiText("Choose a class first", "पहले कक्षा चुनें"));
      column->addWidget(m_hint);
      break;
    case PanelFollowUp::chooseSubject:
      m_hint = new PickHint(BiText("Now choose a subject", "अब विषय चुनें"));
      column->addWidget(m_hint);
      break;
    case PanelFollowUp::chapterSelector:
      m_selector = new ChapterSelector(m_view.chapterChoices, m_view.selectorValue,
                                       [this](const ChapterContent& chapter) { _chooseChapter(chapter); });
      column->addWidget(m_selector);
      break;
  }
  // In its column first: shown without a parent it would open as a window of its own.
  m_columnLayout->insertWidget(at, choice);
  // With no mode row, chips or follow-up the empty choice is hidden, so the column spends no
  // spacing on it, yet it keeps its index for the next rebuild.
  choice->setVisible(column->count() > 0);
  m_choice = choice;
}

void ControlPanel::_chooseChapter(const ChapterContent& chapter) {
  const std::optional<ChapterContent>& taught = m_container.read(selectedChapterProvider).state();
  // The chapter already taught stays as it is recorded: the choice only ends the fresh pick.
  if (!taught || taught->id() != chapter.id()) m_container.read(selectedChapterProvider).select(chapter);
  m_container.read(sbAwaitingFreshPickProvider).setState(false);
}

void ControlPanel::_recordLesson() {
  const std::optional<ChapterContent>& chapter = m_container.read(selectedChapterProvider).state();
  // When the chapter is cleared this leaves the recorded lesson as it is.
  if (!chapter) return;
  // The stored mode, not the one shown: the board moves the stored mode to the chapter afterwards.
  m_container.read(unifiedLessonProvider)
      .setLesson(chapter->className, chapter->subject, lessonClassNo(chapter->chapterName),
                 lessonModeText(m_container.read(sbContentKindProvider).state()));
}

void ControlPanel::_showRegister() {
  const bool shown = m_container.read(sbRegisterShownProvider).state();
  // Only a real change acts: a register that is already open is kept as it stands, and on closing
  // m_register is emptied at once, so the next opening makes a new one even if the old is still to
  // be deleted.
  if (shown && !m_register) {
    // A fresh register each time, so every opening starts at its defaults.
    m_register = new InlineRegisterPanel(m_container, this);
    layout()->addWidget(m_register);
  } else if (!shown && m_register) {
    layout()->removeWidget(m_register);
    m_register->hide();
    m_register->deleteLater();
    m_register = nullptr;
  }
  m_scroll->setVisible(!shown);
  if (m_register) m_register->show();
  // sizeHint now measures the other widget, so the surrounding layout has to ask again.
  updateGeometry();
}

QSize ControlPanel::sizeHint() const {
  // Stacked under the teaching area, the board's own column scrolls: the panel then stands at its
  // whole height.
  const QWidget* content = m_register ? static_cast<const QWidget*>(m_register.data()) : m_scroll->widget();
  // Heights are measured at no less than 320 px, as a panel not laid out yet may be much narrower:
  // a width of 100 is measured at 320, a width of 500 at 500.
  const int width = std::max(this->width(), 320);
  const int height = content->hasHeightForWidth() ? content->heightForWidth(width) : content->sizeHint().height();
  return {width, height};
}

bool ControlPanel::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::LayoutRequest && watched == m_scroll->widget()) updateGeometry();
  return QWidget::eventFilter(watched, event);
}

QSize ControlPanel::minimumSizeHint() const {
  // The full height is also the minimum, so a surrounding layout that honours it does not squeeze
  // the panel; the width may shrink freely.
  return {0, sizeHint().height()};
}

InlineRegisterPanel* ControlPanel::registerPanel() const {
  return m_register.data();
}
