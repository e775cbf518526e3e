/*
 * Works out a student's streak, chapter counts, quiz count and progress for the day from key-value
 * boxes, and keeps the streak, the day's snapshot and the goal in "settings". read() gathers the
 * figures and may write; look() gathers the same ones without writing. Both count the finished
 * chapters first, because the work done today is that total less the total saved in the day's
 * snapshot. Day keys from the local clock decide when the streak grows and when a new snapshot is
 * due. DailyThought stands apart and picks its line from the date alone.
 */
#include "features/student/data/student_progress_service.h"

#include "core/logging/app_logger.h"
#include "kit/box_store.h"
#include "kit/date_time.h"

#include <QDate>
#include <QMetaType>

#include <algorithm>
#include <chrono>
#include <exception>
#include <optional>

namespace {

const QString kStudentProgressTag = QStringLiteral("StudentProgressService");

// Stored dates are compared with this key as text, so both sides must keep the one format: 5 March
// 2024 gives "2024-03-05".
QString studentDayKey(const kit::LocalDateTime& at) {
  return at.toQDate().toString(QStringLiteral("yyyy-MM-dd"));
}

// Writes are not awaited by the callers: a failure is logged and the reading stands.
void studentPut(kit::Box& box, const QString& key, const QVariant& value) {
  try {
    box.put(key, value);
  } catch (const std::exception& e) {
    AppLogger::warning(key + QStringLiteral(" not stored: ") + QString::fromUtf8(e.what()),
                       kStudentProgressTag);
  }
}

// Chapters done since the snapshot of `today`; none while the snapshot is of another day.
std::optional<int> studentDoneSinceSnapshot(const kit::Box& box, int chaptersDone, const QString& today) {
  if (box.get(QStringLiteral("study_snap_date")).toString() != today) return std::nullopt;
  // The total can fall below the snapshot when a chapter loses its done mark: 4 now against 5
  // saved gives 0, not -1.
  return std::max(0,
                  chaptersDone - StudentProgressService::_asInt(box.get(QStringLiteral("study_snap_done"))));
}

}  // namespace

double StudentProgress::goalFraction() const {
  if (dailyGoal < 1) return 0;
  // The cast keeps the fraction: 1 of 3 gives about 0.33, where whole-number division would give
  // 0. 5 of 3 is held at 1.
  return std::clamp(static_cast<double>(doneToday) / dailyGoal, 0.0, 1.0);
}

// Gives null when "settings" is not open or the store throws, so each caller must test the
// pointer. The box stays with the store; callers must not delete it.
kit::Box* StudentProgressService::_box() {
  try {
    kit::BoxStore& store = kit::BoxStore::instance();
    if (!store.isBoxOpen(QStringLiteral("settings"))) return nullptr;
    return &store.box(QStringLiteral("settings"));
  } catch (const std::exception&) {
    return nullptr;
  }
}

int StudentProgressService::_asInt(const QVariant& value) {
  const int type = value.typeId();
  if (type == QMetaType::Int || type == QMetaType::LongLong || type == QMetaType::UInt ||
      type == QMetaType::ULongLong)
    return static_cast<int>(value.toLongLong());
  if (type == QMetaType::Double) {
    // A real is turned into its text first, which always holds a point ("3.0"), and so reads as 0.
    return 0;
  }
  // A bool or an unset value also ends here; neither "true" nor an empty text parses, so both give
  // 0.
  bool ok = false;
  const int parsed = value.toString().toInt(&ok);
  return ok ? parsed : 0;
}

// Even with `touch` false this can write, since doneToday() saves a snapshot on the first reading
// of a day. doneToday() needs the chapter total, so chaptersDone() runs before it.
StudentProgress StudentProgressService::read(bool touch) {
  StudentProgress p;
  if (touch) {
    p.streakDays = touchStreak();
  } else {
    kit::Box* box = _box();
    p.streakDays = box ? _asInt(box->get(QStringLiteral("study_streak_days"))) : 0;
  }
  p.chaptersDone = chaptersDone();
  p.chaptersInProgress = chaptersInProgress();
  p.quizzesTaken = quizzesTaken();
  p.doneToday = doneToday(p.chaptersDone);
  p.dailyGoal = dailyGoal();
  return p;
}

// Avoids touchStreak() and doneToday(), the two readings that write, and takes the streak and the
// snapshot straight from the box.
StudentProgress StudentProgressService::look() {
  StudentProgress p;
  kit::Box* box = _box();
  p.chaptersDone = chaptersDone();
  p.chaptersInProgress = chaptersInProgress();
  p.quizzesTaken = quizzesTaken();
  p.dailyGoal = dailyGoal();
  if (!box) return p;
  p.streakDays = _asInt(box->get(QStringLiteral("study_streak_days")));
  p.doneToday =
      studentDoneSinceSnapshot(*box, p.chaptersDone, studentDayKey(kit::LocalDateTime::now())).value_or(0);
  return p;
}

int StudentProgressService::touchStreak() {
  kit::Box* box = _box();
  if (!box) return 0;
  const kit::LocalDateTime now = kit::LocalDateTime::now();
  const QString today = studentDayKey(now);
  const QString last = box->get(QStringLiteral("study_streak_last")).toString();
  int days = _asInt(box->get(QStringLiteral("study_streak_days")));
  // Today is already counted, so a second call changes nothing; a stored count of 0 is still shown
  // as 1.
  if (last == today) return days == 0 ? 1 : days;
  // With 4 days stored, a last visit yesterday gives 5; an older date, or none, starts again at 1.
  days = last == studentDayKey(now - std::chrono::seconds(86400)) ? days + 1 : 1;
  studentPut(*box, QStringLiteral("study_streak_days"), days);
  studentPut(*box, QStringLiteral("study_streak_last"), today);
  return days;
}

int StudentProgressService::chaptersDone() {
  kit::Box* box = _box();
  if (!box) return 0;
  int count = 0;
  const QVariantMap entries = box->toMap();
  for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
    // The type is checked first because toBool() would also accept a number or a text such as
    // "true"; just a stored bool counts.
    if (it.key().startsWith(QLatin1String("chapter_done_")) && it.value().typeId() == QMetaType::Bool &&
        it.value().toBool())
      ++count;
  }
  return count;
}

// Counts the "playback_pos_" entries with a position of at least 1 whose chapter is not marked
// done.
int StudentProgressService::chaptersInProgress() {
  kit::Box* box = _box();
  if (!box) return 0;
  static const QString kPrefix = QStringLiteral("playback_pos_");
  int count = 0;
  const QVariantMap entries = box->toMap();
  for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
    if (!it.key().startsWith(kPrefix)) continue;
    bool ok = true;
    const QVariant& v = it.value();
    const int type = v.typeId();
    qint64 position = 0;
    if (type == QMetaType::Int || type == QMetaType::LongLong) {
      position = v.toLongLong();
    } else {
      position = v.toString().toLongLong(&ok);
    }
    if (!ok || position < 1) continue;
    // The rest of the key names the chapter in both entries: "playback_pos_x" is paired with
    // "chapter_done_x".
    const QVariant done = entries.value(QStringLiteral("chapter_done_") + it.key().mid(kPrefix.size()));
    if (done.typeId() == QMetaType::Bool && done.toBool()) continue;
    ++count;
  }
  return count;
}

int StudentProgressService::quizzesTaken() {
  try {
    kit::BoxStore& store = kit::BoxStore::instance();
    if (!store.isBoxOpen(QStringLiteral("quiz_results"))) return 0;
    return store.box(QStringLiteral("quiz_results")).size();
  } catch (const std::exception&) {
    return 0;
  }
}

// A first reading with 12 chapters done saves 12 and gives 0; a later one the same day with 14
// gives 2.
int StudentProgressService::doneToday(int chaptersDone) {
  kit::Box* box = _box();
  if (!box) return 0;
  const QString today = studentDayKey(kit::LocalDateTime::now());
  if (const std::optional<int> done = studentDoneSinceSnapshot(*box, chaptersDone, today)) return *done;
  studentPut(*box, QStringLiteral("study_snap_date"), today);
  studentPut(*box, QStringLiteral("study_snap_done"), chaptersDone);
  return 0;
}

int StudentProgressService::dailyGoal() {
  kit::Box* box = _box();
  const int goal = box ? _asInt(box->get(QStringLiteral("study_daily_goal"))) : 0;
  // The result is at least 1, so a missing or unreadable goal cannot make the day complete with
  // nothing done.
  return goal > 0 ? goal : 1;
}

void StudentProgressService::setDailyGoal(int goal) {
  kit::Box* box = _box();
  if (goal > 0 && box) studentPut(*box, QStringLiteral("study_daily_goal"), goal);
}

std::pair<QString, QString> DailyThought::at(int row) {
  static const char* const kThoughts[][2] = {
      {"A little every day beats a lot once in a while.", "रोज़ थोड़ा-थोड़ा, कभी-कभी बहुत से बेहतर है।"},
      {"Asking a question is the first step to knowing.", "सवाल पूछना ही जानने की पहली सीढ़ी है।"},
      {"Mistakes are proof that you are trying.", "ग़लती इस बात का सबूत है कि तुम कोशिश कर रहे हो।"},
      {"You do not have to be fast. You have to keep going.", "तेज़ होना ज़रूरी नहीं, चलते रहना ज़रूरी है।"},
      {"Today's hard chapter is tomorrow's easy one.", "आज का कठिन अध्याय कल का आसान अध्याय है।"},
      {"Read it once more — it will open up.", "एक बार और पढ़ो — खुल जाएगा।"},
      {"Whoever practises, learns.", "जो अभ्यास करता है, वही सीखता है।"},
  };
  // In C++ the remainder of a negative row is negative, so 7 is added before the second remainder:
  // -1 becomes 6, the last line.
  const int r = ((row % 7) + 7) % 7;
  return {QString::fromUtf8(kThoughts[r][0]), QString::fromUtf8(kThoughts[r][1])};
}

// On 10 January 9 days have passed, and at(9) gives row 2, the third line.
std::pair<QString, QString> DailyThought::today() {
  const kit::LocalDateTime now = kit::LocalDateTime::now();
  const QDate date = now.toQDate();
  // Whole days since 1 January 00:00 local time: the day of the year less one.
  return at(QDate(date.year(), 1, 1).daysTo(date));
}
