#pragma once

#include "core/l10n/bi_text.h"
#include "core/theme/app_icon.h"
#include "features/ai_teaching/domain/teaching_day_log.h"
#include "kit/date_time.h"
#include "shared/widgets/route_tile_grid.h"

#include <QList>
#include <QRgb>
#include <QString>
#include <QWidget>

namespace kit {
class ProviderContainer;
}
class AppDialog;
class BrandStatTile;
struct SyllabusState;
class PageColumn;
class QVBoxLayout;

// The principal's home at "/principal", also the school page of super and NGO administrators working
// for a chosen school: today's date, the entry points to teaching, the day's figures, today's teaching
// proof with a weekly report for parents, the school's login code, the tiles to the school's screens,
// subject-wise syllabus progress and the principal's controls. Every navigation pushes its screen on
// top; tiles and controls whose screen is not built are not shown.
class PrincipalDashboardPage : public QWidget {
  Q_OBJECT
 public:
  // The four sections in order, every tile whether its screen exists or not.
  static const QList<RouteTileSection>& tileSections();
  explicit PrincipalDashboardPage(kit::ProviderContainer& container, QWidget* parent = nullptr);

  // "5 March 2026" / "5 मार्च 2026".
  static BiText dateText(const kit::LocalDateTime& now);
  // Whole days from `now` to `end`, held between 0 and 999.
  static int daysLeft(const kit::LocalDateTime& now, const kit::LocalDateTime& end);
  // A subject's bar: green above 0.75 done, blue above 0.4, orange otherwise.
  static QRgb progressColor(double fraction);
  // The week's report for parents in one language.
  static QString weeklyReportText(const TeachingDayLog::LastDays& week, bool hindi);

  // The value shown by the figure tile named `name` ("presentToday", "aiTaughtToday", ...).
  QString figure(const QString& name) const;
  // Opens the weekly report dialog.
  AppDialog* openWeeklyReport();
  // The "Add Holiday" picker: 1 April of this calendar year to 31 March of the next, on today; the
  // picked day joins the academic year's holidays.
  AppDialog* openHolidayPicker();

 private:
  void _refresh();
  void _refreshTeachingProof();
  // The subject lines of `plan`, the state _refresh read once.
  void _refreshProgress(const SyllabusState& plan);
  void _regenerateSyllabus();
  void _push(const QString& route);

  kit::ProviderContainer& m_container;
  PageColumn* m_column = nullptr;
  QWidget* m_banner = nullptr;
  QWidget* m_controls = nullptr;
  bool m_anyControl = false;
  QWidget* m_progressBody = nullptr;
  QList<BrandStatTile*> m_figures;
};
