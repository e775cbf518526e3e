#include "features/analytics_ai/data/analytics_ai_service.h"

#include "cloud/firestore.h"
#include "core/ai/online_model_request.h"
#include "core/attendance/attendance_keys.h"
#include "core/cloud/document_reader.h"
#include "core/cloud/cloud_app_provider.h"
#include "core/l10n/app_locale.h"
#include "core/people/student_firestore_service.h"
#include "kit/box_store.h"
#include "kit/date_time.h"
#include "kit/format.h"
#include "kit/json.h"

#include <QMetaType>

#include <algorithm>
#include <cmath>

namespace {

QString wholePercent(double percent) {
  return kit::fixed(percent, 0) + QStringLiteral("%");
}

// A member of a model insight: `fallback` when missing or null; none when of another kind.
std::optional<QString> insightText(const QVariantMap& item, const char* key, const QString& fallback) {
  const QVariant v = item.value(QLatin1String(key));
  if (!v.isValid() || v.isNull()) return fallback;
  if (v.typeId() != QMetaType::QString) return std::nullopt;
  return v.toString();
}

}  // namespace

const char* const AnalyticsAiService::kSystemInstruction =
    "You are a school analytics advisor for Indian rural schools. Reply as JSON array: "
    "[{\"title\":\"...\",\"titleHi\":\"...\",\"detail\":\"...\",\"category\":\"attendance|exams|general\","
    "\"severity\":0.0-1.0}] Max 4 insights, bilingual titles.";

QCoro::Task<SchoolAnalyticsSummary> AnalyticsAiService::buildSummary(QString schoolId) {
  const QList<StudentProfile> students = co_await m_students.fetchStudents(schoolId);
  SchoolAnalyticsSummary summary;
  summary.totalStudents = static_cast<int>(students.size());
  summary.attendanceRate = attendanceRate(schoolId, AttendanceKeys::dayText(kit::LocalDateTime::now()));
  ExamAggregates exams = co_await loadExamAggregates(schoolId);
  summary.averageExamScore = exams.averagePercent;
  summary.subjects = exams.subjects;
  summary.weakAreas = findWeakStudents(exams.subjects);
  summary.insights = co_await _generateInsights(std::move(exams), summary.totalStudents, summary.weakAreas,
                                                summary.attendanceRate);
  co_return summary;
}

double AnalyticsAiService::attendanceRate(const QString& schoolId, const QString& day) {
  const QString suffix = QLatin1Char('_') + day;
  int present = 0;
  int entries = 0;
  bool anyRead = false;
  try {
    const kit::Box& settings = kit::BoxStore::instance().box(QStringLiteral("settings"));
    const QStringList keys = settings.keys();
    const AttendanceSchoolKeys school(schoolId, keys);
    for (const QString& key : keys) {
      // The class stands between the school and the day ("attendance_s1_Class_8_2025-03-05").
      const std::optional<QString> rest = school.rest(key, QStringLiteral("attendance_"));
      if (!rest || !rest->endsWith(suffix) || rest->size() <= suffix.size()) continue;
      const AttendanceDayMapRead map = AttendanceDayMapRead::of(settings.get(key));
      if (!map.complete) continue;
      anyRead = true;
      entries += static_cast<int>(map.marks.size());
      for (const DailyAttendanceState::Mark& mark : map.marks)
        present += mark.second == AttendanceStatus::present;
    }
  } catch (const kit::StoreError&) {
    return kRateWithoutDayMap;
  }
  if (!anyRead) return kRateWithoutDayMap;
  return entries == 0 ? 0.0 : static_cast<double>(present) / entries;
}

QCoro::Task<AnalyticsAiService::ExamAggregates> AnalyticsAiService::loadExamAggregates(QString schoolId) {
  const cloud::Query latest =
      m_db.collection(QStringLiteral("schools/") + schoolId + QStringLiteral("/exams"))
          .orderBy(QStringLiteral("examDate"), true)
          .limit(kLatestExams);
  const cloud::QuerySnapshot examDocs = co_await latest.get();
  // Subjects in order of first appearance, each with its percentages.
  QList<QPair<QString, QList<double>>> bySubject;
  double sum = 0;
  int count = 0;
  for (const cloud::DocumentSnapshot& exam : examDocs.docs()) {
    // Missing or null fields take their defaults; a field of another kind fails the summary.
    const DocumentReader fields(exam.data());
    const QString subject = fields.text(QStringLiteral("subject"), QStringLiteral("General"));
    const double maximum = fields.number(QStringLiteral("maxMarks")).value_or(100);
    const cloud::CollectionReference marksOf = exam.reference().collection(QStringLiteral("marks"));
    const cloud::QuerySnapshot marks = co_await marksOf.get();
    for (const cloud::DocumentSnapshot& mark : marks.docs()) {
      // An answer sheet uploaded before its marks were entered leaves a document with no marks at all:
      // that student has no mark yet, not a mark of 0.
      if (!mark.data().find(QLatin1String("marks"))) continue;
      const double obtained = DocumentReader(mark.data()).number(QStringLiteral("marks")).value_or(0);
      const double percent = maximum > 0 ? obtained / maximum * 100 : 0;
      auto found = std::find_if(bySubject.begin(), bySubject.end(),
                                [&subject](const auto& entry) { return entry.first == subject; });
      if (found == bySubject.end()) {
        bySubject.append({subject, {percent}});
      } else {
        found->second.append(percent);
      }
      sum += percent;
      ++count;
    }
  }
  ExamAggregates aggregates;
  aggregates.averagePercent = count == 0 ? 0 : sum / count;
  for (const QPair<QString, QList<double>>& entry : bySubject) {
    double total = 0;
    for (double p : entry.second) total += p;
    aggregates.subjects.append({entry.first, total / static_cast<double>(entry.second.size())});
  }
  std::stable_sort(aggregates.subjects.begin(), aggregates.subjects.end(),
                   [](const SubjectPerformance& a, const SubjectPerformance& b) {
                     return a.averagePercent < b.averagePercent;
                   });
  co_return aggregates;
}

QList<WeakStudentReport> AnalyticsAiService::findWeakStudents(const QList<SubjectPerformance>& weakestFirst) {
  QList<WeakStudentReport> weak;
  for (const SubjectPerformance& s : weakestFirst) {
    if (s.averagePercent < 50)
      weak.append(
          {s.subject, s.averagePercent, QStringLiteral("Focus remedial classes on ") + s.subject + u'.'});
  }
  if (weak.isEmpty() && !weakestFirst.isEmpty()) {
    const SubjectPerformance& lowest = weakestFirst.first();
    weak.append({lowest.subject, lowest.averagePercent,
                 QStringLiteral("Lowest subject: ") + lowest.subject + QStringLiteral(" (") +
                     wholePercent(lowest.averagePercent) + u')'});
  }
  if (weak.size() > kMaxWeakAreas) weak.resize(kMaxWeakAreas);
  return weak;
}

QList<AnalyticsInsight> AnalyticsAiService::offlineInsights(const ExamAggregates& exams,
                                                            const QList<WeakStudentReport>& weak,
                                                            double rate) {
  QList<AnalyticsInsight> insights;
  if (rate >= 0.75) {
    insights.append({"Good Attendance", "अच्छी उपस्थिति",
                     QStringLiteral("Attendance is ") +
                         QString::number(static_cast<qint64>(std::trunc(rate * 100))) +
                         QStringLiteral("% today."),
                     "attendance", 0.2});
  } else {
    insights.append({"Low Attendance Alert", "कम उपस्थिति चेतावनी",
                     "Today's attendance is below 75%. Contact absent students' parents.", "attendance",
                     0.8});
  }
  if (exams.averagePercent < 60) {
    insights.append({"Exam Performance Needs Improvement", "परीक्षा प्रदर्शन में सुधार",
                     "Average exam score is below 60%. Schedule extra classes.", "exams", 0.7});
  }
  for (qsizetype i = 0; i < weak.size() && i < 2; ++i) {
    const QString title = QStringLiteral("Weak in ") + weak[i].subject;
    insights.append(
        {title, ::tr(title, weak[i].subject + QStringLiteral(" में कमज़ोर")), weak[i].note, "exams", 0.6});
  }
  return insights;
}

QString AnalyticsAiService::promptOf(int students, double rate, double averagePercent,
                                     const QList<WeakStudentReport>& weak) {
  QStringList weakTexts;
  for (const WeakStudentReport& w : weak) weakTexts << w.subject + u' ' + wholePercent(w.percent);
  return QStringLiteral("School analytics:\n") + QStringLiteral("- Students: ") + QString::number(students) +
         u'\n' + QStringLiteral("- Attendance today: ") + wholePercent(rate * 100) + u'\n' +
         QStringLiteral("- Avg exam score: ") + wholePercent(averagePercent) + u'\n' +
         QStringLiteral("- Weak subjects: ") + weakTexts.join(QStringLiteral(", ")) + u'\n';
}

std::optional<QList<AnalyticsInsight>> AnalyticsAiService::insightsOfAnswer(const QString& answer) {
  const qsizetype open = answer.indexOf(u'[');
  const qsizetype close = answer.lastIndexOf(u']');
  if (open < 0 || close < open) return std::nullopt;
  const std::optional<QVariant> decoded = kit::decodeJson(answer.mid(open, close - open + 1));
  if (!decoded || decoded->typeId() != QMetaType::QVariantList) return std::nullopt;
  QList<AnalyticsInsight> insights;
  for (const QVariant& element : decoded->toList()) {
    if (element.typeId() != QMetaType::QVariantMap) return std::nullopt;
    const QVariantMap item = element.toMap();
    const std::optional<QString> title = insightText(item, "title", QStringLiteral("Insight"));
    const std::optional<QString> titleHi = insightText(item, "titleHi", QStringLiteral("अंतर्दृष्टि"));
    const std::optional<QString> detail = insightText(item, "detail", QString());
    const std::optional<QString> category = insightText(item, "category", QStringLiteral("general"));
    if (!title || !titleHi || !detail || !category) return std::nullopt;
    double severity = 0.5;
    const QVariant s = item.value(QStringLiteral("severity"));
    if (s.isValid() && !s.isNull()) {
      if (s.typeId() != QMetaType::LongLong && s.typeId() != QMetaType::ULongLong &&
          s.typeId() != QMetaType::Double)
        return std::nullopt;
      severity = s.toDouble();
    }
    insights.append({*title, *titleHi, *detail, *category, severity});
  }
  return insights;
}

QCoro::Task<QList<AnalyticsInsight>> AnalyticsAiService::_generateInsights(ExamAggregates exams, int students,
                                                                           QList<WeakStudentReport> weak,
                                                                           double rate) {
  QList<AnalyticsInsight> builtIn = offlineInsights(exams, weak, rate);
  const std::optional<QString> key = co_await m_online.usableKey();
  if (!key) co_return builtIn;
  OnlineModelRequests::Ask ask{.systemInstruction = QString::fromUtf8(kSystemInstruction),
                               .text = promptOf(students, rate, exams.averagePercent, weak)};
  const std::optional<QString> answer = co_await m_online.ask(*key, std::move(ask));
  if (!answer) co_return builtIn;
  std::optional<QList<AnalyticsInsight>> online = insightsOfAnswer(*answer);
  co_return online ? std::move(*online) : std::move(builtIn);
}

const kit::Provider<AnalyticsAiService> analyticsAiServiceProvider{
    QStringLiteral("analyticsAiServiceProvider"), [](kit::Ref& ref) {
      return std::make_shared<AnalyticsAiService>(ref.read(cloudAppProvider).firestore(),
                                                  ref.read(studentFirestoreServiceProvider),
                                                  ref.read(onlineModelRequestsProvider));
    }};
