/*
 * Shows a month as a paper-like register, using two table views over one model. The left view
 * keeps the student columns in place, the right one scrolls through the days and the tallies, and
 * each hides the columns of the other. New content goes through setContent, whose model reset
 * makes the grid size its columns again, while the linked vertical scroll bars keep the rows of
 * both views level. A click on a day passes through tap to the callback given to the constructor;
 * the grid changes no mark itself and shows the result when it is given new content.
 */
#include "features/attendance/presentation/attendance_register_grid.h"

#include "core/l10n/app_locale.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_tokens.h"
#include "features/attendance/presentation/attendance_look.h"

#include <QDate>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableView>

#include <array>

namespace {

// Monday comes first, to match QDate::dayOfWeek, which counts from 1 for Monday to 7 for Sunday;
// headerData subtracts 1.
constexpr std::array<const char*, 7> kWeekdayInitials{"M", "T", "W", "T", "F", "S", "S"};

struct RegisterLetter {
  const char* letter;
  QRgb ink;
};

// Late shows as T, because L is taken by leave. The switch has no default, so a compiler can warn
// about a status added later, and the last return covers a value outside the enum. A day without a
// mark gets the grey dot.
RegisterLetter registerLetterOf(std::optional<AttendanceStatus> status) {
  if (!status) return {"·", RegisterInk::unmarked};
  switch (*status) {
    case AttendanceStatus::present: return {"P", AttendanceInk::present};
    case AttendanceStatus::absent: return {"A", AttendanceInk::absent};
    case AttendanceStatus::late: return {"T", RegisterInk::late};
    case AttendanceStatus::leave: return {"L", AttendanceInk::leave};
    case AttendanceStatus::halfDay: return {"H", RegisterInk::halfDay};
    case AttendanceStatus::medical: return {"M", AttendanceInk::medical};
  }
  return {"·", RegisterInk::unmarked};
}

// The lower bound belongs to each band: 49 is red, 50 and 74 are in the middle colour, 75 is
// green.
QRgb percentInk(int percent) {
  if (percent < 50) return AttendanceInk::absent;
  if (percent < 75) return RegisterInk::percentMid;
  return AttendanceInk::present;
}

// Header sections painted from the model's fill and text colour (the theme's header look has one colour
// for every section; the register marks today, Sundays and the days still to come).
class RegisterHeaderView : public QHeaderView {
 public:
  explicit RegisterHeaderView(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {
    setSectionsClickable(false);
    setHighlightSections(false);
  }

 protected:
  // Paints the whole section without the base class, so a section the model gives no colours gets
  // the defaults here. The painter is shared between sections, hence the save and restore.
  void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override {
    if (!model()) return;
    painter->save();
    const QVariant fill =
        model()->headerData(logicalIndex, Qt::Horizontal, AttendanceRegisterModel::FillRole);
    painter->fillRect(
        rect, fill.isValid() ? fill.value<QColor>() : AppColors::color(RegisterInk::header));
    painter->setPen(AppColors::color(AppColors::outlineVariant));
    // An outline drawn with a one-pixel pen reaches one pixel past the rectangle's width and
    // height: 40 wide from 0 would touch pixel 40, which belongs to the next section. Taking 1 off
    // keeps the line inside.
    painter->drawRect(rect.adjusted(0, 0, -1, -1));
    const QVariant ink = model()->headerData(logicalIndex, Qt::Horizontal, Qt::ForegroundRole);
    painter->setPen(ink.isValid() ? ink.value<QColor>() : AppColors::color(AppColors::onSurface));
    painter->setFont(AppFonts::font(this, AppType::label));
    // The day headers contain a line break, so the number and the weekday initial come out on two
    // centred lines.
    painter->drawText(rect.adjusted(2, 2, -2, -2), Qt::AlignCenter | Qt::TextWordWrap,
                      model()->headerData(logicalIndex, Qt::Horizontal, Qt::DisplayRole).toString());
    painter->restore();
  }

  QSize sizeFromContents(int logicalIndex) const {
    Q_UNUSED(logicalIndex);
    return {0, 0};
  }
};

// Cells painted as the paper register: a thin grid, the fill, the letter centred.
class RegisterCellDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  // Ignores the state in the option, so a cell without the enabled flag is not greyed; its look
  // comes from the model's roles alone.
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    painter->save();
    const QVariant fill = index.data(AttendanceRegisterModel::FillRole);
    if (fill.isValid()) painter->fillRect(option.rect, fill.value<QColor>());
    painter->setPen(AppColors::color(AppColors::outlineVariant));
    painter->drawRect(option.rect.adjusted(0, 0, -1, -1));
    const QVariant ink = index.data(Qt::ForegroundRole);
    painter->setPen(ink.isValid() ? ink.value<QColor>() : AppColors::color(AppColors::onSurface));
    QFont font = AppFonts::font(option.widget, AppType::body);
    if (index.data(AttendanceRegisterModel::BoldRole).toBool()) font.setWeight(QFont::Bold);
    painter->setFont(font);
    // Names, father's names and categories stand on the left. The roll number (column 0), the
    // gender (column 3), the days and the tallies are centred.
    const bool student = index.column() < AttendanceRegisterModel::kStudentColumns && index.column() != 0 &&
                         index.column() != 3;
    const Qt::Alignment align = student ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter;
    const QRect text = option.rect.adjusted(AppSpace::xs, 0, -AppSpace::xs, 0);
    // The width is measured after the font is set, so bold text is shortened by its own metrics.
    painter->drawText(
        text, align,
        painter->fontMetrics().elidedText(index.data().toString(), Qt::ElideRight, text.width()));
    painter->restore();
  }
};

// Both views are set up here, so they behave alike; differences in their scroll bars are set by
// the grid. The view does not own the model, which is a child of the grid.
QTableView* registerView(QWidget* parent, AttendanceRegisterModel* model) {
  auto* view = new QTableView(parent);
  view->setModel(model);
  view->setHorizontalHeader(new RegisterHeaderView(view));
  view->verticalHeader()->hide();
  view->setItemDelegate(new RegisterCellDelegate(view));
  view->setShowGrid(false);
  view->setSelectionMode(QAbstractItemView::NoSelection);
  view->setEditTriggers(QAbstractItemView::NoEditTriggers);
  view->setFocusPolicy(Qt::NoFocus);
  view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  // With scrolling by pixel a scroll value is a distance, so the same value in both views puts the
  // same row at the same height.
  view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  view->setWordWrap(false);
  return view;
}

}  // namespace

// A full reset, since another month can change the number of columns as well as the cells. The
// grid listens for it to set the widths again.
void AttendanceRegisterModel::setContent(AttendanceRegisterGridContent content) {
  beginResetModel();
  m_content = std::move(content);
  endResetModel();
}

// Days count from 1 and the list from 0, so day 1 reads entry 0. A day past the end of the list,
// or any day with an empty list, cannot be marked.
bool AttendanceRegisterModel::_markable(int day) const {
  return day >= 1 && size_t(day) <= m_content.markable.size() && m_content.markable[size_t(day - 1)];
}

// With five student columns, column 5 is day 1 and, in a month of 30 days, column 34 is day 30.
// Column 35 is the first tally and gives no day, as do the student columns.
std::optional<int> AttendanceRegisterModel::dayOfColumn(int column) const {
  const int day = column - kStudentColumns + 1;
  if (day < 1 || day > m_content.daysInMonth) return std::nullopt;
  return day;
}

int AttendanceRegisterModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(m_content.students.size());
}

int AttendanceRegisterModel::columnCount(const QModelIndex& parent) const {
  // Student columns, days, then P, A, L and %: 5 + 30 + 4 makes 39 for a month of 30 days. A cell
  // has no children, so a valid parent gives 0.
  return parent.isValid() ? 0 : kStudentColumns + m_content.daysInMonth + 4;
}

// Only days that can be marked are enabled. Student cells, tallies and the other days carry no
// flags at all.
Qt::ItemFlags AttendanceRegisterModel::flags(const QModelIndex& index) const {
  const std::optional<int> day = dayOfColumn(index.column());
  if (day && _markable(*day)) return Qt::ItemIsEnabled;
  return Qt::NoItemFlags;
}

// The column decides in a fixed order: student details first, then days, then whatever remains as
// a tally. The tally part relies on the first two having returned.
QVariant AttendanceRegisterModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= m_content.students.size()) return {};
  const Student& student = m_content.students[index.row()];
  const int column = index.column();
  if (column < kStudentColumns) {
    if (role == BoldRole) return column == 0;
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole) return {};
    switch (column) {
      case 0: return student.rollNumber;
      case 1:
        // The cell shows the main name only; the tooltip adds the Hindi name on a second line when
        // there is one.
        return student.nameHindi.isEmpty() || role == Qt::DisplayRole
                   ? student.name
                   : student.name + u'\n' + student.nameHindi;
      case 2: return student.fatherName;
      case 3: return student.gender;
      default: return student.category;
    }
  }
  if (const std::optional<int> day = dayOfColumn(column)) {
    const bool markable = _markable(*day);
    // A day that cannot be marked is blank in every role, unlike a markable day without a mark,
    // which shows the dot.
    if (!markable) return {};
    const RegisterLetter letter = registerLetterOf(attendanceMarkOf(m_content.marks, student.id, *day));
    switch (role) {
      case Qt::DisplayRole: return QString::fromUtf8(letter.letter);
      case Qt::ForegroundRole: return AppColors::color(letter.ink);
      case BoldRole: return true;
      case FillRole:
        return m_content.today == *day ? QVariant(AppColors::color(RegisterInk::todayWash))
                                       : QVariant();
      default: return {};
    }
  }
  // Counted from the marks at each request and not kept, so a tally cannot lag behind the content.
  const AttendanceTally tally = AttendanceTally::of(m_content.marks, student.id);
  // In a month of 30 days with five student columns, column 35 gives 0 for P and column 38 gives 3
  // for the percentage.
  const int tallyColumn = column - kStudentColumns - m_content.daysInMonth;
  if (role == BoldRole) return tallyColumn == 3;
  if (tallyColumn == 3) {
    // A student without a percentage gets a grey dash, so that "nothing to count" is not mistaken
    // for a red 0%.
    if (role == Qt::DisplayRole)
      return tally.percent ? QString::number(*tally.percent) + u'%' : QStringLiteral("—");
    if (role == Qt::ForegroundRole)
      return AppColors::color(tally.percent ? percentInk(*tally.percent)
                                            : RegisterInk::unmarked);
    return {};
  }
  if (role != Qt::DisplayRole) return {};
  const std::array<int, 3> counts{tally.present, tally.absent, tally.leave};
  // Only 0 to 2 arrive here, as the percentage column has returned above.
  return counts[size_t(tallyColumn)];
}

QVariant AttendanceRegisterModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal) return {};
  if (section < kStudentColumns) {
    if (role != Qt::DisplayRole) return {};
    switch (section) {
      case 0: return ::tr("Roll", "रोल");
      case 1: return ::tr("Name", "नाम");
      case 2: return ::tr("Father's Name", "पिता का नाम");
      case 3: return ::tr("Gender", "लिंग");
      default: return ::tr("Category", "श्रेणी");
    }
  }
  if (const std::optional<int> day = dayOfColumn(section)) {
    const QDate date(m_content.year, m_content.month, *day);
    const bool sunday = date.dayOfWeek() == Qt::Sunday;
    // Follows the markable list, not the calendar: every day that cannot be marked has its header
    // dimmed.
    const bool later = !_markable(*day);
    switch (role) {
      case Qt::DisplayRole:
        return QString::number(*day) + u'\n' +
               QString::fromLatin1(kWeekdayInitials[size_t(date.dayOfWeek() - 1)]);
      case FillRole:
        // Today is tested before Sunday, so a Sunday that is today takes today's colour.
        if (m_content.today == *day) return AppColors::color(RegisterInk::today);
        if (sunday) return AppColors::color(RegisterInk::sunday);
        return {};
      case Qt::ForegroundRole:
        return AppColors::color(later ? RegisterInk::dimmed : AppColors::onSurface);
      default: return {};
    }
  }
  if (role != Qt::DisplayRole) return {};
  const std::array<const char*, 4> tallies{"P", "A", "L", "%"};
  const int tallyColumn = section - kStudentColumns - m_content.daysInMonth;
  return tallyColumn >= 0 && tallyColumn < 4 ? QString::fromLatin1(tallies[size_t(tallyColumn)]) : QVariant();
}

AttendanceRegisterGrid::AttendanceRegisterGrid(std::function<void(const Student&, int)> onTap,
                                               QWidget* parent)
    : QWidget(parent), m_onTap(std::move(onTap)) {
  setObjectName(QStringLiteral("registerGrid"));
  m_model = new AttendanceRegisterModel(this);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  m_frozen = registerView(this, m_model);
  m_frozen->setObjectName(QStringLiteral("registerFrozen"));
  // Both parts keep a bottom bar, so that their rows line up at every scroll position.
  m_frozen->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // The hidden bar still holds the scroll position, so the link below works without it; the bar to
  // drag is the one of the day view.
  m_frozen->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  m_days = registerView(this, m_model);
  m_days->setObjectName(QStringLiteral("registerDays"));
  m_days->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  row->addWidget(m_frozen);
  row->addWidget(m_days, 1);
  // Linked both ways, because the wheel can also turn over the student columns. The two do not
  // call each other for ever: a scroll bar reports only a changed value.
  connect(m_days->verticalScrollBar(), &QScrollBar::valueChanged, m_frozen->verticalScrollBar(),
          &QScrollBar::setValue);
  connect(m_frozen->verticalScrollBar(), &QScrollBar::valueChanged, m_days->verticalScrollBar(),
          &QScrollBar::setValue);
  // A click on a tally gives no day and ends here. The student columns need no handler, as only
  // the day view is connected.
  const auto tapped = [this](const QModelIndex& index) {
    if (const std::optional<int> day = m_model->dayOfColumn(index.column())) tap(index.row(), *day);
  };
  connect(m_days, &QTableView::clicked, this, tapped);
  // Connected after both views took the model, so their headers already know the new columns when
  // the widths are set.
  connect(m_model, &QAbstractItemModel::modelReset, this, [this] { _sizeColumns(); });
}

void AttendanceRegisterGrid::setContent(AttendanceRegisterGridContent content) {
  // The reset can move both views, so the positions are read before it and set back after it. A
  // position beyond the new range, as in a shorter month, is cut to the nearest end by the scroll
  // bar.
  const int x = m_days->horizontalScrollBar()->value();
  const int y = m_days->verticalScrollBar()->value();
  m_model->setContent(std::move(content));
  // A tap redraws the month: the place in it stays.
  m_days->horizontalScrollBar()->setValue(x);
  m_days->verticalScrollBar()->setValue(y);
}

// The row counts from 0 and the day from 1. The day is checked here again, so a call that does not
// come from a click follows the same rule: outside the roster or the month, or on a day that
// cannot be marked, nothing happens.
void AttendanceRegisterGrid::tap(int row, int day) {
  const AttendanceRegisterGridContent& shown = m_model->content();
  if (row < 0 || row >= shown.students.size() || day < 1 || day > shown.daysInMonth) return;
  if (!m_model->_markable(day) || !m_onTap) return;
  m_onTap(shown.students[row], day);
}

void AttendanceRegisterGrid::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // The sizes are measured from fonts, so they are taken again when the font or the language
  // changes.
  if (event->type() == QEvent::LanguageChange || event->type() == QEvent::FontChange) _sizeColumns();
}

void AttendanceRegisterGrid::_sizeColumns() {
  const QFontMetrics metrics(AppFonts::font(this, AppType::body));
  // Two digits set the width for all days, so single-digit days are as wide as the rest.
  const int dayWidth = metrics.horizontalAdvance(QStringLiteral("31")) + 2 * AppSpace::m;
  const int rowHeight = metrics.height() + AppSpace::m;
  // Room for two lines of the label font, as the day headers need: the number above the initial.
  const int headerHeight = 2 * QFontMetrics(AppFonts::font(this, AppType::label)).height() + AppSpace::s;
  // One width for each student column, in the model's column order. Sample texts stand for the
  // content, so a long name does not widen its column and is shortened by the delegate.
  const std::array<int, AttendanceRegisterModel::kStudentColumns> studentWidths{
      metrics.horizontalAdvance(QStringLiteral("0000")) + 2 * AppSpace::s,
      metrics.horizontalAdvance(QStringLiteral("M")) * 11,
      metrics.horizontalAdvance(QStringLiteral("M")) * 10,
      metrics.horizontalAdvance(QStringLiteral("Female")) + 2 * AppSpace::s,
      metrics.horizontalAdvance(QStringLiteral("General")) + 2 * AppSpace::s};
  const int columns = m_model->columnCount();
  int frozenWidth = 0;
  for (QTableView* view : {m_frozen, m_days}) {
    view->horizontalHeader()->setMinimumHeight(headerHeight);
    view->horizontalHeader()->setFixedHeight(headerHeight);
    // Both views need the same fixed row height, or their rows would drift apart at equal scroll
    // positions.
    view->verticalHeader()->setDefaultSectionSize(rowHeight);
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    for (int c = 0; c < columns; ++c) {
      const bool student = c < AttendanceRegisterModel::kStudentColumns;
      // True when both sides agree: a student column in the left view, or any other column in the
      // right one.
      const bool shownHere = (view == m_frozen) == student;
      // Set in both directions on each pass, as a column can be a day in one month and a tally in
      // another.
      view->setColumnHidden(c, !shownHere);
      if (!shownHere) continue;
      int width = dayWidth;
      if (student)
        width = studentWidths[size_t(c)];
      else if (!m_model->dayOfColumn(c))
        width = dayWidth + AppSpace::m;
      view->setColumnWidth(c, width);
      if (view == m_frozen) frozenWidth += width;
    }
  }
  // Exactly the sum of its columns plus the frame on both sides, so the left view has nothing to
  // scroll sideways and the day view gets the remaining width.
  m_frozen->setFixedWidth(frozenWidth + 2 * m_frozen->frameWidth());
}
