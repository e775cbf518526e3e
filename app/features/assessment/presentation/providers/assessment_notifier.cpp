/*
 * Fills the assessment state from local storage and the current class, and writes hand-entered
 * marks back. load() reads both stored lists, asks the injected source for the class and publishes
 * the lists with the computed figures in one step. addManualMark() and updateMark() build a new
 * list from the current state and pass it to _store(), which changes the state once the write has
 * succeeded. The provider at the end supplies the source and calls load() before it hands the
 * notifier out.
 */
#include "features/assessment/presentation/providers/assessment_notifier.h"

#include "core/attendance/attendance_provider.h"
#include "core/attendance/class_roster.h"
#include "core/l10n/app_locale.h"
#include "core/logging/app_logger.h"
#include "kit/format.h"
#include "kit/box_store.h"

#include <QMetaType>
#include <QUuid>

#include <algorithm>
#include <exception>

namespace {

constexpr char kAssessmentTag[] = "AssessmentNotifier";

// Text is decoded first, then treated like a stored map. Text that does not decode, a value that
// is not a map (a bare number, say) and a map that fromJson rejects with std::invalid_argument all
// give nullopt, so the caller skips that entry and goes on.
std::optional<QuizResult> quizResultOf(const QVariant& value) {
  QVariant map = value;
  if (value.typeId() == QMetaType::QString) {
    const std::optional<QVariant> decoded = kit::decodeJson(value.toString());
    if (!decoded) return std::nullopt;
    map = *decoded;
  }
  if (map.typeId() != QMetaType::QVariantMap) return std::nullopt;
  try {
    return QuizResult::fromJson(map.toMap());
  } catch (const std::invalid_argument&) {
    return std::nullopt;
  }
}

}  // namespace

AssessmentNotifier::AssessmentNotifier(ClassTodaySource classToday) : m_classToday(std::move(classToday)) {}

void AssessmentNotifier::load() {
  update([](AssessmentState& s) { s.isLoading = true; });
  // Copied after the loading flag is set, filled locally and published once, so new marks are not
  // shown beside old figures.
  AssessmentState next = state();
  next.manualMarks = readManualMarks();
  next.quizResults = readQuizResults();
  // With no source set, the figures are computed for 0 students and no attendance marks.
  const ClassToday today = m_classToday ? m_classToday() : ClassToday{};
  next.analytics = ClassAnalytics::compute(next.quizResults, today.students, today.marks);
  next.isLoading = false;
  setState(std::move(next));
}

QList<ManualMark> AssessmentNotifier::readManualMarks() {
  try {
    return ManualMark::listFromStored(
        kit::BoxStore::instance().box(QStringLiteral("settings")).get(QLatin1String(ManualMark::kStoreKey)));
  } catch (const kit::StoreError&) {
    return {};
  }
}

QList<QuizResult> AssessmentNotifier::readQuizResults() {
  QList<QuizResult> results;
  try {
    const QVariantMap entries = kit::BoxStore::instance().box(QStringLiteral("quiz_results")).toMap();
    for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
      if (std::optional<QuizResult> result = quizResultOf(it.value())) results.append(std::move(*result));
    }
  } catch (const kit::StoreError& e) {
    AppLogger::warning(QStringLiteral("Quiz results not read: ") + e.message(), kAssessmentTag);
  }
  // Stable, so results completed at the same moment keep the key order of the map.
  std::stable_sort(results.begin(), results.end(),
                   [](const QuizResult& a, const QuizResult& b) { return a.completedAt > b.completedAt; });
  return results;
}

// The comparisons are negated so that NaN, which fails them all, is refused too. Both ends are
// allowed: with a maximum of 20, marks of 0 and 20 pass, while -1 and 20.5 do not.
std::optional<QString> AssessmentNotifier::refusedMarks(double marks, double maxMarks) {
  if (!(maxMarks > 0)) return ::tr("Max Marks must be more than 0", "अधिकतम अंक 0 से अधिक होने चाहिए");
  if (!(marks >= 0 && marks <= maxMarks)) {
    const QString most = kit::shortestDouble(maxMarks);
    return ::tr(QStringLiteral("Marks must be from 0 to ") + most,
                QStringLiteral("अंक 0 से ") + most + QStringLiteral(" तक होने चाहिए"));
  }
  return std::nullopt;
}

std::optional<QString> AssessmentNotifier::addManualMark(const QString& studentId, const QString& studentName,
                                                         const QString& subject, AssessmentType type,
                                                         double marks, double maxMarks) {
  if (std::optional<QString> refused = refusedMarks(marks, maxMarks)) return refused;
  const ManualMark mark{.id = QUuid::createUuid().toString(QUuid::WithoutBraces),
                        .studentId = studentId,
                        .studentName = studentName,
                        .subject = subject,
                        .type = type,
                        .marks = marks,
                        .maxMarks = maxMarks,
                        .date = kit::LocalDateTime::now()};
  // Putting the new mark in front keeps the list newest first without sorting.
  QList<ManualMark> next{mark};
  next.append(state().manualMarks);
  return _store(std::move(next));
}

std::optional<QString> AssessmentNotifier::updateMark(const ManualMark& mark, double marks) {
  // A copy, so a refusal inside the loop leaves the state as it was.
  QList<ManualMark> next = state().manualMarks;
  for (ManualMark& m : next) {
    if (m.id != mark.id) continue;
    // Held against the maximum the mark was given with, not the one the caller passed.
    if (std::optional<QString> refused = refusedMarks(marks, m.maxMarks)) return refused;
    m.marks = marks;
  }
  return _store(std::move(next));
}

std::optional<QString> AssessmentNotifier::_store(QList<ManualMark> marks) {
  try {
    kit::BoxStore::instance()
        .box(QStringLiteral("settings"))
        .put(QLatin1String(ManualMark::kStoreKey), ManualMark::encodeList(marks));
  } catch (const std::exception& e) {
    const QString message = QString::fromUtf8(e.what());
    AppLogger::warning(QStringLiteral("Manual marks not stored: ") + message, kAssessmentTag);
    return message;
  }
  // Reached after a successful put, so a failed write leaves the old list showing. The list is
  // moved from here, which is why it has to be encoded before this point.
  update([&marks](AssessmentState& s) { s.manualMarks = std::move(marks); });
  return std::nullopt;
}

const kit::Provider<AssessmentNotifier> assessmentProvider{
    QStringLiteral("assessmentProvider"), [](kit::Ref& ref) {
      // The notifier keeps the source and this raw pointer with it, so the container must still
      // exist whenever load() runs.
      kit::ProviderContainer* container = &ref.container();
      auto notifier = std::make_shared<AssessmentNotifier>([container] {
        AssessmentNotifier::ClassToday today;
        // The student count is set outside the try, so it survives when attendance cannot be read.
        today.students = static_cast<int>(container->read(studentListProvider).students.size());
        try {
          today.marks = container->read(attendanceProvider).state().statusMap;
        } catch (const std::exception& e) {
          // No attendance to count: the rate stays 0.
          AppLogger::warning(QStringLiteral("Attendance not read: ") + QString::fromUtf8(e.what()),
                             kAssessmentTag);
        }
        return today;
      });
      notifier->load();
      return notifier;
    }};
