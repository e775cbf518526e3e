#pragma once

#include "features/english_lab/domain/english_lab_models.h"
#include "kit/provider.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <chrono>

class SecureSettingsService;

// The lab's coach: one-shot replies of the generative model per mode (no conversation is sent, each
// message is answered by itself), pronunciation feedback on what the student said, the offline replies
// and the word of the day. Never fails: every failure ends in an offline text.
class EnglishLabService {
 public:
  static constexpr const char* kPlaceholderKey = "YOUR_GEMINI_API_KEY";
  // How long a reply (and the pronunciation feedback) is waited for before the offline text is given.
  static constexpr std::chrono::seconds kReplyLimit{8};

  EnglishLabService(SecureSettingsService& settings, QString modelEndpoint);

  QCoro::Task<QString> respond(EnglishLabMode mode, RolePlayScenario scenario, QString text);
  QCoro::Task<QString> checkPronunciation(QString text);
  // The word of the day for today's local date.
  DailyEnglish wordOfDay() const;

  // The entry for a day of the month (1 to 31): the built-in list taken at day modulo 5.
  static DailyEnglish wordOfDayFor(int dayOfMonth);
  static QString _systemPrompt(EnglishLabMode mode, RolePlayScenario scenario);
  // In the display language of the moment (the role play's scenario label).
  static QString _offlineFallback(EnglishLabMode mode, RolePlayScenario scenario, const QString& text);
  // The English sentences the lab teaches (phrasebook, grammar examples, the words of the day's examples,
  // the offline practice sentence), each once, in that order: what the recogniser listens for.
  static QStringList listeningPhrases();

 private:
  SecureSettingsService& m_settings;
  QString m_endpoint;
};

extern const kit::Provider<EnglishLabService> englishLabServiceProvider;
