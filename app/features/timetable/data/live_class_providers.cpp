/*
 * Works out what the live class shows by gathering the week, the class name, the chapters, the
 * time and the override, and handing them to the engine. Each input is watched, so a change in one
 * of them builds a new resolution. The private clock is one of these inputs, which lets periods
 * begin and end on screen without any user action.
 */
#include "features/timetable/data/live_class_providers.h"

#include "features/content/presentation/providers/content_scan_notifier.h"
#include "features/timetable/data/auto_period_engine.h"
#include "features/timetable/data/timetable_notifier.h"
#include "kit/clock.h"
#include "kit/date_time.h"

#include <chrono>
#include <optional>

namespace {

constexpr std::chrono::seconds kClassClockTick{30};

// The time of the live class: now when made, then a new now every 30 seconds on the process clock's
// timers, for as long as it lives.
class ClassClock : public kit::Notifier<kit::LocalDateTime> {
 public:
  ClassClock()
      : kit::Notifier<kit::LocalDateTime>(kit::LocalDateTime::now()),
        m_tick(kit::Clock::instance().periodic(kClassClockTick,
                                               [this] { setState(kit::LocalDateTime::now()); })) {}

 private:
  // The callback captures this, so the timer must not outlast the clock.
  kit::TimerHandle m_tick;
};

const kit::Provider<ClassClock> classClockProvider{QStringLiteral("classClockProvider"),
                                                   [](kit::Ref&) { return std::make_shared<ClassClock>(); }};

}  // namespace

const kit::Provider<kit::Notifier<QString>> liveClassNameProvider{
    QStringLiteral("liveClassNameProvider"), [](kit::Ref& ref) {
      // A new notifier is made from each new week, so a name set by hand lasts only until the week
      // changes.
      return std::make_shared<kit::Notifier<QString>>(ref.watch(timetableProvider).state().className);
    }};

// Watches nothing, so a new week or a clock tick leaves the override as it was set.
const kit::Provider<kit::Notifier<bool>> manualAiOverrideProvider{
    QStringLiteral("manualAiOverrideProvider"),
    [](kit::Ref&) { return std::make_shared<kit::Notifier<bool>>(false); }};

const kit::Provider<LiveClassResolution> liveClassResolutionProvider{
    QStringLiteral("liveClassResolutionProvider"), [](kit::Ref& ref) {
      const AutoPeriodEngine& engine = ref.watch(autoPeriodEngineProvider);
      // Starts as the week's own class; the two differ only after another name has been set, and
      // the engine then gets no week.
      const QString className = ref.watch(liveClassNameProvider).state();
      const WeeklyTimetable& week = ref.watch(timetableProvider).state();
      const QList<ChapterContent> chapters = ref.watch(contentScanProvider).state().chapters;
      const kit::LocalDateTime now = ref.watch(classClockProvider).state();
      const bool aiOverride = ref.watch(manualAiOverrideProvider).state();
      // A week of another class than the one shown is no week of this class.
      const std::optional<WeeklyTimetable> liveWeek =
          week.className == className ? std::optional<WeeklyTimetable>(week) : std::nullopt;
      return std::make_shared<LiveClassResolution>(
          engine.resolve(chapters, className, aiOverride, now, liveWeek));
    }};
