/*
 * Turns today's periods and finished chapters into one list of moments sorted by time and shows
 * each moment as a row. _rebuild reads both sources, stores the result of entriesFor() in
 * m_entries and swaps the whole shown widget for a new one. A row keeps only its index; a click
 * passes it to showDetail(), which looks the entry up in m_entries. Entries and rows must
 * therefore be replaced together. Only the timetable provider sets off a rebuild, so a chapter
 * finished meanwhile appears with the next one.
 */
#include "features/timetable/presentation/today_timeline_page.h"

#include "core/navigation/app_page_scaffold.h"
#include "core/theme/app_tokens.h"
#include "features/ai_teaching/data/ai_teaching_analytics_service.h"
#include "features/timetable/data/timetable_notifier.h"
#include "features/timetable/presentation/timetable_look.h"
#include "kit/format.h"
#include "kit/provider.h"
#include "shared/widgets/app_dialog.h"
#include "shared/widgets/app_icon_view.h"
#include "shared/widgets/app_text.h"
#include "shared/widgets/page_column.h"
#include "shared/widgets/page_message.h"
#include "shared/widgets/plain_surface.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kTimelineTimeWidth = 56;
constexpr int kTimelineDotSize = 12;
constexpr int kTimelineRailWidth = 2;
constexpr qreal kTimelineEndOpacity = 0.6;

// The given opacity replaces the alpha that `rgb` carries; the two are not multiplied.
QColor timelineInk(QRgb rgb, qreal opacity = 1.0) {
  QColor c = QColor::fromRgba(rgb);
  c.setAlphaF(opacity);
  return c;
}

// What the start and end entries of one period have in common; entriesFor() adds the words for
// started and completed to the name.
struct TimelineKind {
  QString english;
  QString hindi;
  AppIcon icon;
  QRgb color;
};

// Assembly and break are decided before the teacher is looked at, so a break keeps its own icon
// and colour whoever is entered for it. A lesson's subject serves as its name in both languages.
TimelineKind timelineKindOf(const Period& period) {
  const bool ai = period.isTaughtByAiTeacher();
  if (period.isAssembly)
    return {QStringLiteral("Assembly"), QStringLiteral("सभा"), AppIcons::groups,
            TimelineInk::breakOrAssembly};
  if (period.isBreak)
    return {QStringLiteral("Break"), QStringLiteral("अवकाश"), AppIcons::localCafe,
            TimelineInk::breakOrAssembly};
  return {period.subject, period.subject, ai ? AppIcons::smartToy : AppIcons::person,
          ai ? AppColors::primary : TimelineInk::teacher};
}

// The name is trimmed only for the two comparisons: one made of spaces counts as no teacher, while
// any other is shown just as it was entered.
BiText timelineTeacherLabel(const Period& period) {
  const QString trimmed = period.teacherName.trimmed();
  if (trimmed == QLatin1String(kAiTeacherName))
    return BiText(QStringLiteral("AI Teacher"), QStringLiteral("AI टीचर"));
  if (trimmed.isEmpty()) return BiText(QStringLiteral("No teacher assigned"), QStringLiteral("कोई टीचर नहीं"));
  return BiText(period.teacherName);
}

// A chapter "Light" with 35 minutes and 4 of 5 quiz answers right gives "Light · 35 min · Quiz
// 4/5". Without quiz questions the text ends after the minutes, so no "0/0" appears.
BiText timelineChapterSubtitle(const ChapterTeachingLog& record) {
  const QString head =
      record.chapterTitle + QStringLiteral(" · ") + QString::number(record.minutesSpent) + QLatin1Char(' ');
  QString english = head + QStringLiteral("min");
  QString hindi = head + QStringLiteral("मिनट");
  if (record.quizTotal >= 1) {
    const QString score = QLatin1Char(' ') + QString::number(record.quizCorrect) + QLatin1Char('/') +
                          QString::number(record.quizTotal);
    english += QStringLiteral(" · Quiz") + score;
    hindi += QStringLiteral(" · क्विज़") + score;
  }
  return BiText(english, hindi);
}

// One row: the time, the dot with the line down to the next row, the icon and title, the subtitle.
class TimelineRow : public QWidget {
 public:
  TimelineRow(const TimelineEntry& entry, bool last, std::function<void()> onTap)
      : m_onTap(std::move(onTap)) {
    setCursor(Qt::PointingHandCursor);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(AppSpace::m);

    auto* time = new AppText(BiText(TodayTimelinePage::clockText(entry.time)),
                             {.role = AppType::label,
                              .color = TimelineInk::timeText,
                              .wrap = false,
                              .name = QStringLiteral("timelineTime")});
    // The same width in each row keeps the dots and lines exactly below one another.
    time->setFixedWidth(kTimelineTimeWidth);
    time->setAlignment(Qt::AlignRight | Qt::AlignTop);
    row->addWidget(time, 0, Qt::AlignTop);

    // The widgets in this layout are created without a parent; they get the row as parent when the
    // layout is added to it below.
    auto* rail = new QVBoxLayout;
    rail->setContentsMargins(0, AppSpace::xs, 0, 0);
    rail->setSpacing(AppSpace::xs);
    auto* dot = new PlainSurface({.fill = entry.color.rgba(),
                                  .radius = kTimelineDotSize / 2.0,
                                  .name = QStringLiteral("timelineDot")});
    dot->setFixedSize(kTimelineDotSize, kTimelineDotSize);
    rail->addWidget(dot, 0, Qt::AlignHCenter);
    if (!last) {
      auto* line =
          new PlainSurface({.fill = TimelineInk::rail, .name = QStringLiteral("timelineLine")});
      line->setFixedWidth(kTimelineRailWidth);
      line->setMinimumHeight(AppSpace::xl);
      // The stretch of 1 lets the line take all the height that the text needs beyond the dot.
      rail->addWidget(line, 1, Qt::AlignHCenter);
    } else {
      // Takes the place of the line, so that the last dot stays at the top.
      rail->addStretch(1);
    }
    row->addLayout(rail);

    auto* text = new QVBoxLayout;
    // The gap between rows is this margin and not the column's spacing, which is 0. It lies inside
    // the row, so the line runs on through it to the next dot.
    text->setContentsMargins(0, 0, 0, last ? 0 : AppSpace::l);
    text->setSpacing(AppSpace::xxs);
    auto* head = new QHBoxLayout;
    head->setSpacing(AppSpace::s);
    head->addWidget(new AppIconView(entry.icon, entry.color, {.size = 20}));
    // Subjects, teachers and chapters are as they were typed: plain text.
    head->addWidget(new AppText(entry.title, {.role = AppType::bodyLarge.weighted(700),
                                              .color = entry.color.rgba(),
                                              .name = QStringLiteral("timelineTitle")}),
                    1);
    text->addLayout(head);
    text->addWidget(new AppText(entry.subtitle, {.role = AppType::body,
                                                 .color = TimelineInk::timeText,
                                                 .name = QStringLiteral("timelineSubtitle")}));
    text->addStretch(1);
    row->addLayout(text, 1);
  }

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override {
    // Acts on release and only inside the row, so a press can be called off by moving away before
    // letting go.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) m_onTap();
  }

 private:
  std::function<void()> m_onTap;
};

}  // namespace

TodayTimelinePage::TodayTimelinePage(kit::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container) {
  setObjectName(QStringLiteral("TodayTimelinePage"));
  auto* body = new QWidget;
  m_holder = new QVBoxLayout(body);
  m_holder->setContentsMargins(0, 0, 0, 0);
  AppPageScaffold::fill(this, container, BiText("Today's Timeline", "आज का टाइमलाइन"), body);
  // Tied to this page as the listener; the call after it makes the first build.
  m_container.listen(timetableProvider, this, [this] { _rebuild(); });
  _rebuild();
}

QString TodayTimelinePage::clockText(const kit::LocalDateTime& time) {
  return kit::formatDate(time, u"HH:mm");
}

QList<TimelineEntry> TodayTimelinePage::entriesFor(const QList<Period>& periods,
                                                   const QList<ChapterTeachingLog>& finished,
                                                   const kit::LocalDateTime& now) {
  QList<TimelineEntry> entries;
  // A period has only an hour and a minute; the date comes from `now`, which makes its times
  // comparable with the full time of a finished chapter.
  const auto at = [&now](int hour, int minute) {
    return kit::LocalDateTime(now.year(), now.month(), now.day(), hour, minute);
  };
  for (const Period& period : periods) {
    const TimelineKind kind = timelineKindOf(period);
    entries.append(
        {.time = at(period.startHour, period.startMinute),
         .title = BiText(kind.english + QStringLiteral(" Started"), kind.hindi + QStringLiteral(" शुरू")),
         .subtitle = timelineTeacherLabel(period),
         .icon = kind.icon,
         .color = timelineInk(kind.color)});
    // The end has the start's icon and colour but is paler, and its subtitle gives the whole span
    // instead of the teacher.
    entries.append(
        {.time = at(period.endHour, period.endMinute),
         .title = BiText(kind.english + QStringLiteral(" Completed"), kind.hindi + QStringLiteral(" ख़त्म")),
         .subtitle = BiText(period.startTime() + QStringLiteral(" – ") + period.endTime()),
         .icon = kind.icon,
         .color = timelineInk(kind.color, kTimelineEndOpacity)});
  }
  // Records are taken as they come, with no check of their date: the caller must pass only those
  // of the day of `now`.
  for (const ChapterTeachingLog& record : finished) {
    entries.append({.time = record.completedAt,
                    .title = BiText(record.subject + QStringLiteral(" chapter finished"),
                                    record.subject + QStringLiteral(" चैप्टर पूरा हुआ")),
                    .subtitle = timelineChapterSubtitle(record),
                    .icon = AppIcons::menuBook,
                    .color = timelineInk(TimelineInk::chapterFinished)});
  }
  // The sort must be stable. With lessons 08:20–09:00 and 09:00–09:40, two entries fall on 09:00;
  // the first lesson's end was appended before the second one's start and has to stay in front of
  // it.
  std::stable_sort(entries.begin(), entries.end(), [](const TimelineEntry& a, const TimelineEntry& b) {
    return a.time.toUtcMicros() < b.time.toUtcMicros();
  });
  return entries;
}

void TodayTimelinePage::_rebuild() {
  // Read once, so the day whose periods are chosen and the date put on their entries agree even
  // around midnight.
  const kit::LocalDateTime now = kit::LocalDateTime::now();
  m_entries = entriesFor(m_container.read(timetableProvider).state().periodsForDay(now),
                         AiTeachingAnalyticsService().today(), now);
  // These pointers belong to children of m_shown, so the list is emptied before that widget goes.
  m_rows.clear();
  if (m_shown) {
    m_holder->removeWidget(m_shown);
    // Out of the layout but not yet deleted, the old widget would stay visible on the page, so it
    // is hidden. The delayed deletion keeps a row alive if the rebuild happens inside its own
    // event.
    m_shown->hide();
    m_shown->deleteLater();
  }
  if (m_entries.isEmpty()) {
    auto* empty = new PageMessage(
        BiText("Nothing scheduled or taught yet today.", "आज अभी तक कुछ भी शेड्यूल या पढ़ाया नहीं गया।"));
    empty->setObjectName(QStringLiteral("timelineEmpty"));
    m_shown = empty;
    m_holder->addWidget(empty, 1, Qt::AlignCenter);
    // Leaves m_rows empty, as rows() promises for the empty text.
    return;
  }
  auto* column = new PageColumn(
      {.width = PageColumn::Width::extraWide, .spacing = 0, .name = QStringLiteral("timelineList")});
  for (int i = 0; i < m_entries.size(); ++i) {
    // The index stays right because every rebuild that changes m_entries also makes new rows.
    auto* row = new TimelineRow(m_entries.at(i), i == m_entries.size() - 1, [this, i] { showDetail(i); });
    row->setObjectName(QStringLiteral("timelineRow"));
    m_rows.append(column->add(row));
  }
  column->addStretch(1);
  m_shown = column;
  m_holder->addWidget(column, 1);
}

void TodayTimelinePage::showDetail(int index) {
  // An index outside the list, such as -1 or the number of entries, opens nothing.
  if (index < 0 || index >= m_entries.size()) return;
  const TimelineEntry& entry = m_entries.at(index);
  const QString time = clockText(entry.time);
  auto* content = new QWidget;
  auto* lines = new QVBoxLayout(content);
  lines->setContentsMargins(0, 0, 0, 0);
  lines->setSpacing(AppSpace::xs);
  lines->addWidget(new AppText(BiText(QStringLiteral("Time: ") + time, QStringLiteral("समय: ") + time),
                               {.name = QStringLiteral("timelineDetailTime")}));
  lines->addWidget(new AppText(
      entry.subtitle, {.color = AppColors::secondaryText, .name = QStringLiteral("timelineDetailSubtitle")}));
  // The dialog repeats the entry's own title and subtitle; only the line with the time is put
  // together here.
  AppDialog::open(
      this, {.title = entry.title,
             .content = content,
             .buttons = {{.label = BiText("Close", "बंद करें"), .name = QStringLiteral("timelineDetailClose")}},
             .name = QStringLiteral("timelineDetail")});
}
