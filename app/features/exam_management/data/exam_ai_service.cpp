/*
 * Produces a short evaluation of a mark, from the online model when it can be asked and from fixed
 * texts otherwise. suggestEvaluation looks for a usable key, sends the fixed instruction with the
 * text built by userText, and falls back to builtInText when either the key or the answer is
 * missing.
 */
#include "features/exam_management/data/exam_ai_service.h"

#include "core/ai/online_model_request.h"
#include "core/l10n/app_locale.h"
#include "kit/format.h"

#include <optional>

const kit::Provider<ExamAiService> examAiServiceProvider{
    "examAiServiceProvider",
    [](kit::Ref& ref) { return std::make_shared<ExamAiService>(ref.read(onlineModelRequestsProvider)); }};

QString ExamAiService::userText(const QString& examTitle, const QString& studentName, const QString& subject,
                                double marks, double maxMarks) {
  // 45 of 60 gives "75", sent as "Marks: 45/60 (75%)". A maximum of 0 or less skips the division
  // and sends 0%.
  const QString percent = maxMarks > 0 ? kit::fixed(marks / maxMarks * 100, 0) : QStringLiteral("0");
  return QStringLiteral("Student: ") + studentName + QStringLiteral("\nExam: ") + examTitle +
         QStringLiteral(" (") + subject + QStringLiteral(")\nMarks: ") + kit::shortestDouble(marks) + u'/' +
         kit::shortestDouble(maxMarks) + QStringLiteral(" (") + percent +
         QStringLiteral("%)\nGive evaluation suggestion.");
}

QString ExamAiService::builtInText(double marks, double maxMarks) {
  // The limits are tested from the highest down and include their own value: 45 of 60 is 0.75 and
  // counts as good work, while 44 of 60 is about 0.73 and falls to the next text.
  const double ratio = maxMarks > 0 ? marks / maxMarks : 0;
  if (ratio >= 0.9) return ::tr("Excellent performance!", "उत्कृष्ट प्रदर्शन!");
  if (ratio >= 0.75) return ::tr("Good work. Practice weak topics.", "अच्छा काम, कमज़ोर विषयों पर ध्यान दें।");
  if (ratio >= 0.5) return ::tr("Needs improvement. Extra study required.", "सुधार की ज़रूरत है।");
  return ::tr("Requires focused remedial support.", "विशेष मार्गदर्शन आवश्यक है।");
}

QCoro::Task<QString> ExamAiService::suggestEvaluation(QString examTitle, QString studentName, QString subject,
                                                      double marks, double maxMarks) {
  // Without a key no request is made at all, and the marks alone choose the text.
  const std::optional<QString> key = co_await m_online.usableKey();
  if (!key) co_return builtInText(marks, maxMarks);
  OnlineModelRequests::Ask ask{.systemInstruction = QString::fromUtf8(kSystemInstruction),
                               .text = userText(examTitle, studentName, subject, marks, maxMarks)};
  const std::optional<QString> answer = co_await m_online.ask(*key, std::move(ask));
  if (!answer) co_return builtInText(marks, maxMarks);
  co_return answer->trimmed();
}
