#pragma once

#include "kit/provider.h"

#include <QCoroTask>
#include <QString>

class OnlineModelRequests;

// The short evaluation text for parents attached to a saved mark: the online model's answer, or one of
// four built-in texts by the share of marks obtained when there is no model or no answer. Never fails.
class ExamAiService {
 public:
  static constexpr const char* kSystemInstruction =
      "You are a school teacher in India. Give brief evaluation feedback in Hindi-English mix for parents. "
      "Mention strength + 1 improvement. Max 3 sentences.";

  explicit ExamAiService(OnlineModelRequests& online) : m_online(online) {}

  // The model's answer trimmed (which may be ""), else the built-in text in the current language.
  QCoro::Task<QString> suggestEvaluation(QString examTitle, QString studentName, QString subject,
                                         double marks, double maxMarks);

  // The four lines sent to the model.
  static QString userText(const QString& examTitle, const QString& studentName, const QString& subject,
                          double marks, double maxMarks);
  // The built-in text for marks of a maximum (a maximum of 0 or less counts as no marks at all).
  static QString builtInText(double marks, double maxMarks);

 private:
  OnlineModelRequests& m_online;
};

extern const kit::Provider<ExamAiService> examAiServiceProvider;
