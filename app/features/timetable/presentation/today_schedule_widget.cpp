/*
 * Draws today's periods on a card and keeps them in step with two providers. The constructor
 * builds the fixed frame once; after that every change goes through _rebuild, which reads both
 * providers, replaces the header pill and hands each listed period to a row through present().
 * Rows are kept while the number of listed periods stays the same, so a row still knows its former
 * look and can ease from it to the new one. A row's colour and tint both come from one tween
 * value, read by its own painting and by that of its bar.
 */
#include "features/timetable/presentation/today_schedule_widget.h"

#include "core/theme/app_tokens.h"
#include "features/timetable/data/timetable_notifier.h"
#include "features/timetable/presentation/timetable_look.h"
#include "kit/date_time.h"
#include "kit/provider.h"
#include "shared/widgets/app_card.h"
#include "shared/widgets/app_chip.h"
#include "shared/widgets/app_icon_view.h"
#include "shared/widgets/app_text.h"
#include "shared/widgets/clock_ticker.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace {

constexpr int kTodayBarWidth = 4;
constexpr int kTodayBarHeight = 34;
constexpr int kTodayLookChangeMs = 200;
constexpr qreal kTodayCurrentTint = 0.08;

// Whether the period ended before now, to the second (as the current period is decided).
bool todayPeriodEnded(const Period& period) {
  const kit::LocalDateTime now = kit::LocalDateTime::now();
  const qint64 second = qint64{now.hour()} * 3600 + now.minute() * 60 + now.second();
  // The end second itself still belongs to the period: one that ends at 09:00 gives 540 * 60 =
  // 32400, so it is not over at 09:00:00 and is over at 09:00:01.
  return second > (qint64{period.endHour} * 60 + period.endMinute) * 60;
}

// The row's colour: a break stays orange even while it runs.
QRgb todayRowAccent(const Period& period, bool current, bool past) {
  // Tested first, so a finished break keeps its colour too.
  if (period.isBreak) return TimetableLook::scheduleBreak;
  if (current) return TimetableLook::scheduleCurrent;
  if (past) return TimetableLook::schedulePast;
  return TimetableLook::scheduleUpcoming;
}

// Mixes the two colours channel by channel, alpha included: t = 0 gives `from`, t = 1 gives `to`.
QColor blendTodayColor(QRgb from, QRgb to, qreal t) {
  const QColor a = AppColors::color(from);
  const QColor b = AppColors::color(to);
  return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * t, a.greenF() + (b.greenF() - a.greenF()) * t,
                          a.blueF() + (b.blueF() - a.blueF()) * t,
                          a.alphaF() + (b.alphaF() - a.alphaF()) * t);
}

// One period of today: its bar, subject, times and length, and "NOW" or a tick at the end; the running
// period's row is tinted and outlined in its colour. A new look (the next period begins) is eased in.
class TodayPeriodRow final : public QWidget {
 public:
  // The tween's callback reaches m_bar, which is created in the body below, so it must not run
  // before then.
  explicit TodayPeriodRow(QWidget* parent)
      : QWidget(parent), m_ease(kTodayLookChangeMs, [this] { _repaintLook(); }) {
    setObjectName(QStringLiteral("periodRow"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(AppSpace::s, AppSpace::xs, AppSpace::s, AppSpace::xs);
    row->setSpacing(AppSpace::s);
    m_bar = new QWidget(this);
    m_bar->setObjectName(QStringLiteral("periodAccent"));
    m_bar->setFixedSize(kTodayBarWidth, kTodayBarHeight);
    // The bar is a plain QWidget with no paint code of its own; eventFilter() draws it in the
    // blended colour.
    m_bar->installEventFilter(this);
    row->addWidget(m_bar, 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    m_subject = new AppText(
        {}, {.role = AppType::body, .wrap = false, .name = QStringLiteral("periodSubject")}, this);
    texts->addWidget(m_subject);
    m_times = new AppText({},
                          {.role = AppType::caption,
                           .color = AppColors::secondaryText,
                           .wrap = false,
                           .name = QStringLiteral("periodTimes")},
                          this);
    texts->addWidget(m_times);
    row->addLayout(texts, 1);
    // Holds only the mark, and stays empty for a period still to come.
    m_end = new QHBoxLayout;
    m_end->setContentsMargins(0, 0, 0, 0);
    row->addLayout(m_end);
  }

  // Shows `period` as it stands now; a row that showed another look moves to this one over 200 ms.
  void present(const Period& period, bool current) {
    const bool past = todayPeriodEnded(period);
    const QRgb accent = todayRowAccent(period, current, past);
    const bool first = !m_shown;
    // An unchanged look leaves the tween alone, so a rebuild in the middle of an ease does not
    // start it again.
    if (first || accent != m_accent || current != m_current) {
      // The look now on screen must be taken before m_accent and m_current change, because
      // _shownAccent() and _shownTint() read them. A change halfway through an ease thus starts
      // from the mixed colour instead of jumping.
      m_fromAccent = first ? accent : _shownAccent().rgba();
      m_fromTint = first ? (current ? 1.0 : 0.0) : _shownTint();
      m_accent = accent;
      m_current = current;
      // The tween goes back to 0, where the row shows the look just saved, and then heads for 1. A
      // first look has nothing to ease from and takes the end value at once.
      m_ease.setTarget(0, true);
      m_ease.setTarget(1, first);
    }
    m_shown = true;
    setProperty("current", current);
    // Running wins over finished, as in the accent, the text colour and the mark, so a row never
    // carries both properties as true.
    setProperty("past", past && !current);
    m_bar->setProperty("accent", QVariant::fromValue(accent));
    m_subject->setText(BiText(period.subject));
    m_subject->setRole(AppType::body.weighted(current ? 700 : 500));
    m_subject->setColor(past && !current ? AppColors::disabledText : AppColors::onSurface);
    m_times->setText(BiText(period.startTime() + QStringLiteral(" – ") + period.endTime() +
                            QStringLiteral("  (") + period.duration() + QLatin1Char(')')));
    // The mark is made anew on each call. Deleting the widget also takes it out of m_end, and the
    // pointer must be cleared because an upcoming period sets no new one and the next call deletes
    // it again.
    delete m_mark;
    m_mark = nullptr;
    if (current) {
      m_mark = new AppChip(BiText("NOW"),
                           {.accent = accent, .filled = true, .name = QStringLiteral("nowBadge")}, this);
    } else if (past) {
      m_mark = new AppIconView(AppIcons::checkCircle, {.size = 18, .color = TimetableLook::schedulePast}, this);
      m_mark->setObjectName(QStringLiteral("pastTick"));
    }
    if (m_mark) m_end->addWidget(m_mark, 0, Qt::AlignVCenter);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == m_bar && event->type() == QEvent::Paint) {
      QPainter p(m_bar);
      p.setRenderHint(QPainter::Antialiasing);
      p.setPen(Qt::NoPen);
      p.setBrush(_shownAccent());
      p.drawRoundedRect(QRectF(m_bar->rect()), kTodayBarWidth / 2.0, kTodayBarWidth / 2.0);
      // Stops the event here, so the bar's own paint handler does not run after this drawing.
      return true;
    }
    return QWidget::eventFilter(watched, event);
  }
  void paintEvent(QPaintEvent*) override {
    const qreal tint = _shownTint();
    // A row at rest that is not running paints nothing. One that has just stopped running still
    // gets here until its tint has faded to 0.
    if (tint <= 0) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor fill = _shownAccent();
    // Halfway through an ease from upcoming to running the tint is 0.5, so the fill's alpha is
    // 0.08 * 0.5 = 0.04 while the outline's is 0.5.
    fill.setAlphaF(kTodayCurrentTint * tint);
    QColor outline = _shownAccent();
    outline.setAlphaF(tint);
    p.setBrush(fill);
    p.setPen(QPen(outline, 1));
    // The half-pixel inset puts the middle of the 1-pixel pen inside the widget, so no side of the
    // outline is cut off.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), AppRadius::s, AppRadius::s);
  }

 private:
  QColor _shownAccent() const { return blendTodayColor(m_fromAccent, m_accent, m_ease.value()); }
  qreal _shownTint() const {
    const qreal to = m_current ? 1.0 : 0.0;
    return m_fromTint + (to - m_fromTint) * m_ease.value();
  }
  void _repaintLook() {
    update();
    m_bar->update();
  }

  ClockTween m_ease;
  // False until present() has run once; until then the from and to values mean nothing.
  bool m_shown = false;
  bool m_current = false;
  QRgb m_accent = 0;
  // Where the running ease started; m_accent is where it ends. m_fromTint and m_current are the
  // same pair for the tint.
  QRgb m_fromAccent = 0;
  qreal m_fromTint = 0;
  QWidget* m_bar = nullptr;
  AppText* m_subject = nullptr;
  AppText* m_times = nullptr;
  QHBoxLayout* m_end = nullptr;
  QWidget* m_mark = nullptr;
};

}  // namespace

TodayScheduleWidget::TodayScheduleWidget(kit::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container) {
  setObjectName(QStringLiteral("todayScheduleWidget"));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* card = new AppCard({.padding = {AppSpace::m, AppSpace::m, AppSpace::m, AppSpace::m},
                            .name = QStringLiteral("todayScheduleCard")});
  outer->addWidget(card);
  m_column = card->column();
  m_column->setSpacing(AppSpace::s);
  m_header = new QWidget(card);
  m_header->setObjectName(QStringLiteral("todayScheduleHeader"));
  auto* header = new QHBoxLayout(m_header);
  header->setContentsMargins(0, 0, 0, 0);
  header->setSpacing(AppSpace::s);
  header->addWidget(new AppIconView(AppIcons::today, {.size = 20, .color = AppColors::primary}, m_header), 0,
                    Qt::AlignVCenter);
  header->addWidget(
      new AppText(BiText("Today's Schedule"),
                  {.role = AppType::label, .wrap = false, .name = QStringLiteral("todayScheduleTitle")},
                  m_header),
      1);
  m_column->addWidget(m_header);
  // The rows have a widget of their own so that _rebuild can hide them together while the header
  // stays.
  auto* rows = new QWidget(card);
  rows->setObjectName(QStringLiteral("todayScheduleRows"));
  m_rows = new QVBoxLayout(rows);
  m_rows->setContentsMargins(0, 0, 0, 0);
  m_rows->setSpacing(AppSpace::xs);
  m_column->addWidget(rows);

  const auto rebuild = [this] { _rebuild(); };
  m_container.listen(todayScheduleProvider, this, rebuild);
  m_container.listen(currentPeriodProvider, this, rebuild);
  // Fills the card now, without waiting for a provider to change.
  _rebuild();
}

void TodayScheduleWidget::_rebuild() {
  delete m_nowPill;
  // Cleared at once, so that nowPill() gives null and not a deleted chip when no period runs.
  m_nowPill = nullptr;
  if (const std::optional<Period>& running = m_container.read(currentPeriodProvider)) {
    m_nowPill = new AppChip(BiText(QStringLiteral("NOW: ") + running->subject),
                            {.filled = true, .name = QStringLiteral("nowPill")}, m_header);
    static_cast<QHBoxLayout*>(m_header->layout())->addWidget(m_nowPill, 0, Qt::AlignVCenter);
  }
  QList<Period> listed;
  for (const Period& period : m_container.read(todayScheduleProvider)) {
    // The assembly is dropped before the rows are counted, so index i means the same period in
    // `listed` and in m_rows.
    if (!period.isAssembly) listed.append(period);
  }
  // The same rows take the new looks, so that a change of the running period eases in.
  if (listed.size() != m_rows->count()) {
    // takeAt() hands the item over to the caller but does not delete its widget, so both are
    // deleted here.
    while (QLayoutItem* item = m_rows->takeAt(0)) {
      delete item->widget();
      delete item;
    }
    // New rows have no former look: when six listed periods become seven, all seven rows are made
    // again and appear without easing.
    for (qsizetype i = 0; i < listed.size(); ++i)
      m_rows->addWidget(new TodayPeriodRow(m_rows->parentWidget()));
  }
  for (qsizetype i = 0; i < listed.size(); ++i) {
    // The cast holds because only TodayPeriodRow widgets are ever added to m_rows.
    static_cast<TodayPeriodRow*>(m_rows->itemAt(static_cast<int>(i))->widget())
        ->present(listed[i], listed[i].isCurrentPeriod());
  }
  m_rows->parentWidget()->setVisible(!listed.isEmpty());
}
