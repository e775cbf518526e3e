/*
 * Builds the page of teaching figures in its constructor, from a single service object. The
 * service delivers records, sums and shares; the helpers turn them into texts, bars and rows;
 * figure cards and section cards then go into one column, top to bottom. A figure without data
 * shows as not available, and a section without entries is left out. The finished column is handed
 * to the page scaffold at the end, and m_empty and m_sections keep pointers to the parts the
 * accessors return.
 */
#include "features/ai_teaching/presentation/ai_teaching_analytics_page.h"

#include "core/navigation/app_page_scaffold.h"
#include "core/theme/app_icon.h"
#include "core/theme/app_tokens.h"
#include "features/ai_teaching/data/ai_teaching_analytics_service.h"
#include "features/ai_teaching/presentation/analytics_figure_card.h"
#include "kit/format.h"
#include "shared/widgets/app_text.h"
#include "shared/widgets/brand_text.h"
#include "shared/widgets/page_column.h"
#include "shared/widgets/progress_line.h"
#include "shared/widgets/section_card.h"

#include <QGridLayout>
#include <QHBoxLayout>

#include <algorithm>

namespace {

// The cut for all three accuracy lists: weak subjects, weak chapters and strong chapters.
constexpr int kListLength = 5;
constexpr int kBarHeight = 10;
// Fixed, so a long subject name cannot squeeze the bars.
constexpr int kBarNameWidth = 180;

// Stands in for a figure that cannot be worked out, where a 0 would look like a measured result.
BiText notAvailable() {
  return BiText(QStringLiteral("N/A"), QStringLiteral("उपलब्ध नहीं"));
}

BiText minutesText(qint64 minutes) {
  const QString n = QString::number(minutes);
  return BiText(n + QStringLiteral(" min"), n + QStringLiteral(" मिनट"));
}

// Takes a share where 1.0 is the whole: 0.666 becomes 66.6 and shows as "67%".
QString percentText(double share) {
  return QString::number(kit::roundToInt(share * 100.0)) + QLatin1Char('%');
}

// The row joins the column before it has any cards, so the order of the calls is the order of the
// rows on the page and the caller only has to fill the row it gets back.
QHBoxLayout* figureRow(PageColumn* column) {
  auto* row = new QHBoxLayout;
  row->setSpacing(AppSpace::m);
  column->addLayout(row);
  return row;
}

// The subjects with the most minutes first, each bar filled against the largest.
QWidget* subjectBars(QList<AiTeachingAnalyticsService::Minutes> bySubject) {
  // The list is this function's own copy, so sorting it leaves the caller's order alone. The
  // stable sort keeps subjects with equal minutes in the order they came in.
  std::stable_sort(bySubject.begin(), bySubject.end(),
                   [](const auto& a, const auto& b) { return a.second > b.second; });
  // After the sort the first entry is the largest. first() needs a list that is not empty, which
  // the constructor checks before it calls.
  const qint64 largest = bySubject.first().second;
  // When no subject has any minutes the scale is 1, so the bars come out empty instead of dividing
  // by zero. Otherwise 120, 60 and 30 minutes fill 1.0, 0.5 and 0.25 of the line.
  const double scale = largest > 0 ? static_cast<double>(largest) : 1.0;
  auto* bars = new QWidget;
  auto* grid = new QGridLayout(bars);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setHorizontalSpacing(AppSpace::m);
  grid->setVerticalSpacing(AppSpace::s);
  // Only the bar column stretches, so it takes the width the names and the minutes leave over.
  grid->setColumnStretch(1, 1);
  int row = 0;
  for (const auto& [subject, minutes] : bySubject) {
    // Names come from the log as they were written: plain text, cut to one line.
    auto* name = new BrandText(subject, AppType::label, AppColors::color(AppColors::onSurface), 1);
    name->setObjectName(QStringLiteral("subjectName"));
    name->setFixedWidth(kBarNameWidth);
    auto* bar = new ProgressLine(AppColors::fieldFill, AppColors::primary, kBarHeight);
    bar->setObjectName(QStringLiteral("subjectBar"));
    // The lower bound turns a negative count into an empty bar.
    bar->setFraction(std::clamp(static_cast<double>(minutes) / scale, 0.0, 1.0));
    grid->addWidget(name, row, 0);
    grid->addWidget(bar, row, 1, Qt::AlignVCenter);
    grid->addWidget(new AppText(minutesText(minutes), {.role = AppType::label,
                                                       .color = AppColors::secondaryText,
                                                       .align = Qt::AlignRight | Qt::AlignVCenter,
                                                       .wrap = false,
                                                       .name = QStringLiteral("subjectMinutes")}),
                    row, 2);
    ++row;
  }
  return bars;
}

// The dot and the percentage take the colour of the section, while the name keeps the normal text
// colour.
QWidget* shareRow(const AiTeachingAnalyticsService::Share& entry, QRgb color) {
  auto* row = new QWidget;
  row->setObjectName(QStringLiteral("accuracyRow"));
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(AppSpace::s);
  layout->addWidget(
      new AppText(QStringLiteral("●"), {.role = AppType::caption, .color = color, .wrap = false}));
  auto* name = new BrandText(entry.first, AppType::body, AppColors::color(AppColors::onSurface), 1);
  name->setObjectName(QStringLiteral("accuracyName"));
  // The stretch on the name pushes the percentage to the right edge, so the values line up from
  // row to row.
  layout->addWidget(name, 1);
  layout->addWidget(new AppText(percentText(entry.second), {.role = AppType::label.weighted(700),
                                                            .color = color,
                                                            .align = Qt::AlignRight | Qt::AlignVCenter,
                                                            .wrap = false,
                                                            .name = QStringLiteral("accuracyValue")}));
  return row;
}

// Keeps the entries in the order given; choosing and ordering them is up to the caller.
QWidget* shareList(const QList<AiTeachingAnalyticsService::Share>& entries, QRgb color) {
  auto* list = new QWidget;
  auto* layout = new QVBoxLayout(list);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(AppSpace::s);
  for (const auto& entry : entries) layout->addWidget(shareRow(entry, color));
  return list;
}

}  // namespace

AiTeachingAnalyticsPage::AiTeachingAnalyticsPage(kit::ProviderContainer& container, QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("AiTeachingAnalyticsPage"));
  const AiTeachingAnalyticsService service;
  const QList<ChapterTeachingLog> records = service.records();
  const QList<ChapterTeachingLog> today = service.today();
  const qint64 totalMinutes = service.totalMinutes();

  auto* column = new PageColumn({.width = PageColumn::Width::extraWide,
                                 .spacing = AppSpace::l,
                                 .onDark = true,
                                 .name = QStringLiteral("analyticsBody")});
  // An empty log does not end the page: the figure cards below are still built, with zeros or
  // "N/A".
  if (records.isEmpty()) {
    m_empty = column->add(new AppText(
        BiText(
            QStringLiteral(
                "No AI-taught chapters recorded yet on this PC — teach a chapter and check back here."),
            QStringLiteral("अभी तक इस PC पर कोई AI-पढ़ाया चैप्टर दर्ज नहीं हुआ — कोई चैप्टर पढ़ाइए और फिर यहाँ देखिए।")),
        {.role = AppType::bodyLarge,
         .color = AppColors::onDarkMuted,
         .align = Qt::AlignCenter,
         .name = QStringLiteral("analyticsEmpty")}));
  }

  // The minutes are added up from the same list whose size is the chapter count, so both cards
  // speak of the same records.
  qint64 todayMinutes = 0;
  for (const ChapterTeachingLog& r : today) todayMinutes += r.minutesSpent;
  QHBoxLayout* first = figureRow(column);
  first->addWidget(
      new AnalyticsFigureCard(AppIcons::menuBook, AppColors::primary, QString::number(today.size()),
                              BiText(QStringLiteral("Today's Chapters"), QStringLiteral("आज के चैप्टर")),
                              QStringLiteral("todayChapters")));
  first->addWidget(new AnalyticsFigureCard(AppIcons::timer, AppAccents::teal, QString::number(todayMinutes),
                                           BiText(QStringLiteral("Today (min)"), QStringLiteral("आज (मिनट)")),
                                           QStringLiteral("todayMinutes")));
  // Hours with one decimal: 90 minutes show as 1.5.
  first->addWidget(new AnalyticsFigureCard(
      AppIcons::schedule, AppAccents::purple, kit::fixed(static_cast<double>(totalMinutes) / 60.0, 1),
      BiText(QStringLiteral("Total Hours"), QStringLiteral("कुल घंटे")), QStringLiteral("totalHours")));

  // Without a value the card shows "N/A" and not 0%, which would read as a class that got
  // everything wrong.
  const std::optional<double> accuracy = service.overallQuizAccuracy();
  QHBoxLayout* second = figureRow(column);
  second->addWidget(new AnalyticsFigureCard(
      AppIcons::quiz, AppColors::success, accuracy ? BiText(percentText(*accuracy)) : notAvailable(),
      BiText(QStringLiteral("Quiz Accuracy"), QStringLiteral("क्विज़ सटीकता")),
      QStringLiteral("quizAccuracy")));
  // The mean over all records in whole minutes: 100 minutes over 3 records are 33.3 and show as
  // "33 min". The check for an empty log comes first because the division would otherwise be 0 by
  // 0.
  second->addWidget(new AnalyticsFigureCard(
      AppIcons::timer, AppColors::brandAccent,
      records.isEmpty() ? notAvailable()
                        : minutesText(kit::roundToInt(static_cast<double>(totalMinutes) / records.size())),
      BiText(QStringLiteral("Avg Time/Chapter"), QStringLiteral("औसत समय/चैप्टर")),
      QStringLiteral("averageTime")));

  // Optional like the accuracy: without a value the card says "N/A", otherwise it gives the pace
  // with one decimal.
  const std::optional<double> pace = service.averagePaceMinutesPerPage();
  QHBoxLayout* third = figureRow(column);
  third->addWidget(new AnalyticsFigureCard(
      AppIcons::checkCircle, AppColors::secondary, QString::number(service.completedChapterCount()),
      BiText(QStringLiteral("Chapters Completed"), QStringLiteral("पूर्ण चैप्टर")),
      QStringLiteral("chaptersCompleted")));
  third->addWidget(new AnalyticsFigureCard(
      AppIcons::autoStories, AppColors::brandSky,
      pace ? BiText(kit::fixed(*pace, 1) + QStringLiteral(" min/page"),
                    kit::fixed(*pace, 1) + QStringLiteral(" मिनट/पेज"))
           : notAvailable(),
      BiText(QStringLiteral("Reading Pace"), QStringLiteral("पढ़ाई की गति")), QStringLiteral("readingPace")));

  const QList<AiTeachingAnalyticsService::Minutes> bySubject = service.minutesBySubject();
  // Besides leaving out an empty card, this check is what subjectBars() relies on when it takes
  // the first entry.
  if (!bySubject.isEmpty()) {
    m_sections << column->add(new SectionCard({.title = BiText(QStringLiteral("Subject-wise Teaching Time"),
                                                               QStringLiteral("विषय-अनुसार शिक्षण समय")),
                                               .icon = AppIcons::barChart,
                                               .name = QStringLiteral("subjectTime")},
                                              subjectBars(bySubject)));
  }
  // Taken to be sorted with the lowest accuracy first: the card shows the first entries as they
  // come, and nothing is sorted here. A change of that order in the service would put the wrong
  // subjects under this title.
  const QList<AiTeachingAnalyticsService::Share> subjects = service.subjectAccuracy();
  if (!subjects.isEmpty()) {
    m_sections << column->add(
        new SectionCard({.title = BiText(QStringLiteral("Weak Subjects"), QStringLiteral("कमज़ोर विषय")),
                         .icon = AppIcons::warning,
                         .accent = AppColors::color(AppColors::danger),
                         .name = QStringLiteral("weakSubjects")},
                        shareList(subjects.mid(0, kListLength), AppColors::danger)));
  }
  // One list serves two cards, the weak chapters from its front and the strong ones from its end,
  // so it too must run from lowest to highest accuracy.
  const QList<AiTeachingAnalyticsService::Share> chapters = service.chapterAccuracy();
  if (!chapters.isEmpty()) {
    m_sections << column->add(new SectionCard({.title = BiText(QStringLiteral("Weak Chapters (re-teach?)"),
                                                               QStringLiteral("कमज़ोर चैप्टर (दोबारा पढ़ाएँ?)")),
                                               .icon = AppIcons::replay,
                                               .accent = AppColors::color(AppColors::danger),
                                               .name = QStringLiteral("weakChapters")},
                                              shareList(chapters.mid(0, kListLength), AppColors::danger)));
    // The last five entries. With 7 chapters the start is 7 - 5 = 2, so the third to the seventh
    // are taken; with 3 chapters the start would be -2 and is raised to 0, which takes the whole
    // list. With fewer than ten chapters some appear on both cards.
    QList<AiTeachingAnalyticsService::Share> strongest =
        chapters.mid(std::max<qsizetype>(0, chapters.size() - kListLength));
    // The tail still runs upwards, so it is turned round to put the best chapter on top.
    std::reverse(strongest.begin(), strongest.end());
    m_sections << column->add(
        new SectionCard({.title = BiText(QStringLiteral("Strong Chapters"), QStringLiteral("मज़बूत चैप्टर")),
                         .icon = AppIcons::emojiEvents,
                         .accent = AppColors::color(AppColors::success),
                         .name = QStringLiteral("strongChapters")},
                        shareList(strongest, AppColors::success)));
  }
  // Takes up the spare height, so the cards stay together at the top of a tall window.
  column->addStretch(1);

  AppPageScaffold::fill(this, container,
                        BiText(QStringLiteral("AI Teaching Analytics"), QStringLiteral("AI शिक्षण विश्लेषण")),
                        column, {.backgroundColor = AppColors::color(AppColors::darkPage)});
}

// Searches all descendants by object name and type, so the name of another kind of widget also
// gives null. The names are the ones passed to the cards in the constructor.
AnalyticsFigureCard* AiTeachingAnalyticsPage::figure(const QString& name) const {
  return findChild<AnalyticsFigureCard*>(name);
}
