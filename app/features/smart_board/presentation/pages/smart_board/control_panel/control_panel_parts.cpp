/*
 * Builds the small widgets for choosing a class, subject, chapter or content folder. They get
 * their state when built and report a choice through a callback; nothing here changes a chip's
 * selection afterwards. The functions that take no parent return widgets without one, which the
 * caller must put into a layout or give an owner. Two functions reach beyond the widgets: one has
 * the content folder picked, the other follows the taught marks in the settings box.
 */
#include "features/smart_board/presentation/pages/smart_board/control_panel/control_panel_parts.h"

#include "core/theme/app_fonts.h"
#include "core/theme/app_tokens.h"
#include "features/content/presentation/providers/content_scan_notifier.h"
#include "features/smart_board/presentation/pages/smart_board/control_panel/control_panel_model.h"
#include "features/smart_board/presentation/pages/smart_board/control_panel/register_model.h"
#include "features/timetable/data/auto_period_engine.h"
#include "kit/box_store.h"
#include "kit/provider.h"
#include "shared/widgets/app_card.h"
#include "shared/widgets/app_icon_view.h"
#include "shared/widgets/app_snack_bar.h"
#include "shared/widgets/app_text.h"
#include "shared/widgets/brand_paint.h"
#include "shared/widgets/choice_chip.h"
#include "shared/widgets/common_primary_button.h"
#include "shared/widgets/flow_layout.h"
#include "shared/widgets/select_box.h"
#include "shared/widgets/icon_button.h"

#include <QComboBox>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <exception>

namespace {
// Shares of the chip's own colour, rising from idle over hover to selected, so that a chip under
// the pointer stays paler than a picked one.
constexpr qreal kChoiceTint = 0.08;
constexpr qreal kChoiceTintHover = 0.16;
constexpr qreal kChoiceTintSelected = 0.22;
constexpr qreal kChoiceBorder = 0.30;
}  // namespace

ChoiceChip* panelChoice(AppIcon icon, BiText label, bool selected, QRgb color, std::function<void()> action,
                        PanelChoiceShape shape) {
  // The same tint is given twice, so hovering does not change a picked chip.
  ChoiceChipColors picked = ChoiceChipColors::tinted(color, kChoiceTintSelected, kChoiceTintSelected, 1, 800);
  picked.borderWidth = 1.5;
  ChoiceChip::Options options{.idle = ChoiceChipColors::tinted(color, kChoiceTint, kChoiceTintHover, kChoiceBorder, 500),
                              .selected = picked,
                              .icon = icon,
                              .iconSize = 15,
                              .iconSlot = 15,
                              .iconGap = 6,
                              .font = AppType::label.textScaleOnly(),
                              .height = 32,
                              .textRoom = 6,
                              .paddingLeft = 10,
                              .paddingRight = 10,
                              .selectedMark = AppIcons::check,
                              .markSize = 15};
  // The mode button replaces only what differs from the plain chip above and keeps its paddings
  // and colours.
  if (shape == PanelChoiceShape::modeButton) {
    options.iconSize = options.iconSlot = 18;
    options.iconGap = 2;
    options.font = AppType::caption.textScaleOnly();
    options.radius = 12;
    options.height = 64;
    options.textRoom = 7;
    options.selectedMark = AppIcons::checkCircle;
    options.markSize = 13;
    options.stacked = true;
  }
  auto* chip = new ChoiceChip(std::move(label), std::move(options));
  chip->setSelected(selected);
  // The chip is the context of its own connection, so the action goes away with it. An empty
  // action is allowed; calling it unchecked would throw std::bad_function_call.
  QObject::connect(chip, &QAbstractButton::clicked, chip, [action = std::move(action)] {
    if (action) action();
  });
  return chip;
}

PickHint::PickHint(BiText text, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("pickHint"));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* card = new AppCard({.elevation = AppCard::Elevation::flat,
                            .radius = AppRadius::s,
                            .fill = AppColors::chipFill,
                            .borderColor = AppColors::outlineVariant,
                            .padding = {AppSpace::m, AppSpace::s, AppSpace::m, AppSpace::s}},
                           this);
  outer->addWidget(card);
  auto* row = new QHBoxLayout;
  row->setSpacing(AppSpace::s);
  row->addWidget(new AppIconView(AppIcons::info, {.size = 18, .color = AppColors::primary}, card));
  m_text = new AppText(std::move(text), {.role = AppType::label, .color = AppColors::secondaryText}, card);
  row->addWidget(m_text, 1);
  card->column()->addLayout(row);
}

QString PickHint::text() const {
  return m_text->text();
}

// Keeps its own copy of the chapters and hands only their ids and texts to the box; an id coming
// back is looked up in that copy. The ids must therefore be distinct: of two equal ones the first
// is reported.
ChapterSelector::ChapterSelector(QList<ChapterContent> chapters, const std::optional<ChapterContent>& current,
                                 std::function<void(const ChapterContent&)> onChoose, QWidget* parent)
    : QWidget(parent), m_chapters(std::move(chapters)), m_onChoose(std::move(onChoose)) {
  setObjectName(QStringLiteral("chapterSelector"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  m_box = new SelectBox({.name = QStringLiteral("chapterSelectorBox"), .onChanged = [this](const QString& id) {
                           for (const ChapterContent& chapter : m_chapters) {
                             if (chapter.id() == id) {
                               // The callback is the last thing done: the return keeps the loop
                               // from reading m_chapters again after it.
                               if (m_onChoose) m_onChoose(chapter);
                               return;
                             }
                           }
                         }});
  column->addWidget(m_box);
  QList<SelectOption> options;
  std::optional<QString> value;
  // A `current` that is not among the chapters leaves the value empty, the case the placeholder
  // text is for.
  for (const ChapterContent& chapter : m_chapters) {
    options.append({chapter.id(), BiText(chapterSelectorText(chapter))});
    if (current && chapter.id() == current->id()) value = chapter.id();
  }
  m_box->comboBox()->setPlaceholderText(QStringLiteral("Select Chapter"));
  m_box->setChoices(options, value);
}

QStringList ChapterSelector::itemTexts() const {
  QStringList texts;
  for (int i = 0; i < m_box->comboBox()->count(); ++i) texts << m_box->comboBox()->itemText(i);
  return texts;
}

std::optional<ChapterContent> ChapterSelector::current() const {
  const std::optional<QString> id = m_box->value();
  if (!id) return std::nullopt;
  for (const ChapterContent& chapter : m_chapters) {
    if (chapter.id() == *id) return chapter;
  }
  return std::nullopt;
}

QString ChapterSelector::placeholderText() const {
  return m_box->comboBox()->placeholderText();
}

// The index counts in m_chapters, the order in which the options were added. With three chapters 0
// to 2 are valid; -1 and 3 return false before the list is read.
bool ChapterSelector::choose(int index) {
  if (index < 0 || index >= m_chapters.size()) return false;
  return m_box->choose(m_chapters.at(index).id());
}

QWidget* chipWrap(const QList<ChoiceChip*>& chips, QWidget* parent) {
  auto* wrap = new QWidget(parent);
  auto* flow = new FlowLayout(wrap, AppSpace::s, AppSpace::s);
  flow->setContentsMargins(0, 0, 0, 0);
  for (ChoiceChip* chip : chips) flow->addWidget(chip);
  return wrap;
}

QWidget* registerPickerRow(const BiText& label, AppIcon icon, const QStringList& values,
                           const std::optional<QString>& current, const std::function<void(const QString&)>& onPick,
                           QList<ChoiceChip*>& chips) {
  constexpr int kPickerLabelWidth = 50;
  auto* row = new QWidget;
  auto* line = new QHBoxLayout(row);
  line->setContentsMargins(0, 0, 0, 0);
  line->setSpacing(AppSpace::s);
  auto* text = new AppText(label, {.role = AppType::label, .color = AppColors::secondaryText, .wrap = false,
                                    .name = "registerPickerLabel"},
                           row);
  // At least 50 wide, or as wide as the text needs: a hint of 42 gives 50, one of 63 gives 63. The
  // fixed width is also the minimum width, which addRegisterPickers reads back.
  text->setFixedWidth(std::max(kPickerLabelWidth, text->sizeHint().width()));
  line->addWidget(text, 0, Qt::AlignTop);
  QList<ChoiceChip*> made;
  // Only the shown text loses its underscores: "Class_8" reads "Class 8", while onPick gets
  // "Class_8" back. Without a current value no chip is selected.
  for (const QString& value : values) {
    made.append(panelChoice(icon, BiText(QString(value).replace(QLatin1Char('_'), QLatin1Char(' '))),
                            value == current, AppAccents::purple, [onPick, value] { onPick(value); },
                            PanelChoiceShape::chip));
  }
  chips.append(made);
  line->addWidget(chipWrap(made, row), 1);
  return row;
}

RegisterPathLine::RegisterPathLine(QString path, QWidget* parent) : QWidget(parent), m_path(std::move(path)) {
  setObjectName(QStringLiteral("registerPath"));
  setToolTip(m_path);
  // With the width hint ignored a long path does not push its row wider; it is elided when
  // painted, and the tooltip has it whole.
  setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

// Measured with the font that paintEvent draws with, so both must change together. Rounding up
// turns a width of 120.3 into 121, so no part of the text is left out.
QSize RegisterPathLine::sizeHint() const {
  const QFontMetricsF metrics(AppFonts::font(this, AppType::caption));
  return {static_cast<int>(std::ceil(metrics.horizontalAdvance(m_path))), static_cast<int>(std::ceil(metrics.height()))};
}

void RegisterPathLine::paintEvent(QPaintEvent*) {
  QPainter p(this);
  BrandPaint::drawElided(p, QRectF(rect()), m_path, AppFonts::font(this, AppType::caption),
                         AppColors::color(AppColors::secondaryText));
}

// A new class is reported without a subject, so the subject of the old class is not carried over.
void addRegisterPickers(QVBoxLayout* column, const QStringList& classes, const RegisterView& view,
                        const std::function<void(QString className, std::optional<QString> subject)>& choose,
                        QList<ChoiceChip*>& classChips, QList<ChoiceChip*>& subjectChips) {
  column->addWidget(registerPickerRow(
      BiText("Class", "कक्षा"), AppIcons::school, classes, view.className,
      [choose](const QString& name) { choose(name, std::nullopt); }, classChips));
  if (view.subjects.isEmpty()) return;
  // Copied because the click comes after this call, when `view` may be gone.
  const QString shown = view.className;
  QWidget* subjects = registerPickerRow(
      BiText("Subject", "विषय"), AppIcons::book, view.subjects, view.subject,
      [choose, shown](const QString& subject) { choose(shown, subject); }, subjectChips);
  column->addWidget(subjects);
  // The chips of both rows start in one column, after the wider label.
  QList<AppText*> labels;
  // Goes through the whole column, so picker rows already in it are aligned too; items without a
  // widget are passed over. Label widths of 50 and 63 both become 63.
  for (int i = 0; i < column->count(); ++i) {
    if (QWidget* row = column->itemAt(i)->widget())
      labels.append(row->findChildren<AppText*>(QStringLiteral("registerPickerLabel"), Qt::FindDirectChildrenOnly));
  }
  int width = 0;
  for (AppText* label : labels) width = std::max(width, label->minimumWidth());
  for (AppText* label : labels) label->setFixedWidth(width);
}

// The path has the only stretch, so it takes the spare width and the buttons stay at the end. The
// layout makes the bar the parent of `changeButton`, which is then deleted with it.
QWidget* registerFolderBar(const QString& path, QWidget* changeButton, std::function<void()> rescan) {
  auto* bar = new QWidget;
  bar->setObjectName(QStringLiteral("registerFolderBar"));
  auto* row = new QHBoxLayout(bar);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(AppSpace::s);
  row->addWidget(new AppIconView(AppIcons::folderOpen, {.size = 20, .color = AppColors::warning}, bar));
  row->addWidget(new RegisterPathLine(path, bar), 1);
  row->addWidget(changeButton);
  auto* again = new IconButton(AppIcons::refresh, ::tr("Rescan", "फिर से scan करें"), std::move(rescan), {}, bar);
  again->setObjectName(QStringLiteral("registerRescan"));
  row->addWidget(again);
  return bar;
}

QWidget* registerNoContentView(const BiText& message, std::function<void()> choose) {
  auto* view = new QWidget;
  view->setObjectName(QStringLiteral("registerNoContent"));
  auto* column = new QVBoxLayout(view);
  column->setSpacing(AppSpace::l);
  // The stretches of 1 above and 2 below set the contents above the middle: 300 spare pixels are
  // shared as 100 and 200.
  column->addStretch(1);
  column->addWidget(new AppIconView(AppIcons::folderOpen, {.size = 64, .color = AppColors::outline}, view), 0,
                    Qt::AlignHCenter);
  column->addWidget(new AppText(message, {.color = AppColors::secondaryText, .align = Qt::AlignCenter,
                                          .name = "registerMessage"}, view));
  auto* button = new CommonPrimaryButton(BiText("Choose Folder", "फ़ोल्डर चुनें"), std::move(choose),
                                         {.icon = AppIcons::folderOpen}, view);
  button->setObjectName(QStringLiteral("registerChooseFolder"));
  column->addWidget(button, 0, Qt::AlignHCenter);
  column->addStretch(2);
  return view;
}

// The QPointer is taken by value, so the coroutine holds its own copy, which turns null if the
// widget is deleted while the folder is being picked. The notifier must live until the pick ends.
QCoro::Task<bool> changeRegisterFolder(kit::ProviderContainer& container, QPointer<QWidget> context) {
  if (!context) co_return false;
  ContentScanNotifier& scan = container.read(contentScanProvider);
  const bool chosen = co_await scan.pickContentFolder();
  // Checked again after the wait, as the message needs a living widget. False can thus also mean
  // that the widget is gone, not just that no folder was chosen.
  if (!chosen || !context) co_return false;
  AppSnackBar::show(context, ::tr("Content folder set ✓", "कंटेंट फ़ोल्डर सेट ✓"),
                    {.background = AppColors::color(AppColors::success)});
  co_return true;
}

// The connection ends when `context` is deleted. If getting the box throws, no connection is made
// and `changed` is never called.
void watchTaughtMarks(QObject* context, std::function<void()> changed) {
  try {
    QObject::connect(&kit::BoxStore::instance().box(QStringLiteral("settings")), &kit::Box::changed, context,
                     [changed = std::move(changed)](const QString& key) {
                       // Other settings are ignored; an empty key names no single setting, so it
                       // counts as a possible change of the marks.
                       if (key.isEmpty() || key.startsWith(QString::fromLatin1(AutoPeriodEngine::kDonePrefix)))
                         changed();
                     });
  } catch (const std::exception&) {
    // Without the settings box no chapter is marked taught.
  }
}
