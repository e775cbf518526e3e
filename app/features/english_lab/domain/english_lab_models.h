#pragma once

#include "core/l10n/bi_text.h"

#include <QList>
#include <QString>

#include <optional>

// The lab's ways of practising: four conversations with the coach, then two reference views that work
// without any network.
enum class EnglishLabMode { practice, hindiToEnglish, englishToHindi, rolePlay, phrasebook, grammar };

// The everyday situations of a role play, in the order the page offers them.
enum class RolePlayScenario { shop, bank, doctor, interview, school, restaurant, travel, phone };

namespace RolePlayScenarios {

inline constexpr int kCount = 8;
// Every scenario in its order.
QList<RolePlayScenario> all();
BiText label(RolePlayScenario scenario);

}  // namespace RolePlayScenarios

namespace EnglishLabModes {

// Whether the mode is a conversation with the coach (typed or spoken), not a reference view.
bool isConversation(EnglishLabMode mode);

}  // namespace EnglishLabModes

// One entry of the conversation.
struct EnglishLabMessage {
  QString text;
  bool isStudent = false;
  // The coach's pronunciation feedback on a practice reply.
  std::optional<QString> feedback = std::nullopt;

  bool operator==(const EnglishLabMessage&) const = default;
};

// The word of the day with its meaning and an example in both languages.
struct DailyEnglish {
  QString word;
  QString hindi;
  QString example;
  QString exampleHindi;

  bool operator==(const DailyEnglish&) const = default;
};

struct EnglishLabState {
  EnglishLabMode mode = EnglishLabMode::practice;
  RolePlayScenario scenario = RolePlayScenario::shop;
  QList<EnglishLabMessage> messages{};  // oldest first
  DailyEnglish daily{};
  bool isListening = false;
  bool isSpeaking = false;
  // Set while any reply is still being fetched.
  bool isLoading = false;
};
