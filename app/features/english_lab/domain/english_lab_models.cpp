/*
 * Gives the role-play scenarios their order and bilingual labels, and separates the conversation
 * modes from the reference views.
 */
#include "features/english_lab/domain/english_lab_models.h"

namespace RolePlayScenarios {

QList<RolePlayScenario> all() {
  using enum RolePlayScenario;
  // Has to be extended by hand, together with kCount, when a scenario is added.
  return {shop, bank, doctor, interview, school, restaurant, travel, phone};
}

BiText label(RolePlayScenario scenario) {
  switch (scenario) {
    case RolePlayScenario::shop: return {"Shop", "दुकान"};
    case RolePlayScenario::bank: return {"Bank", "बैंक"};
    case RolePlayScenario::doctor: return {"Doctor", "डॉक्टर"};
    case RolePlayScenario::interview: return {"Interview", "इंटरव्यू"};
    case RolePlayScenario::school: return {"School", "स्कूल"};
    case RolePlayScenario::restaurant: return {"Restaurant", "रेस्टोरेंट"};
    case RolePlayScenario::travel: return {"Travel", "यात्रा"};
    case RolePlayScenario::phone: return {"Phone Call", "फ़ोन कॉल"};
  }
  // Reached only by a value outside the enumeration, which then gets the shop label.
  return {"Shop", "दुकान"};
}

}  // namespace RolePlayScenarios

namespace EnglishLabModes {

bool isConversation(EnglishLabMode mode) {
  // Names the exceptions, so a newly added mode counts as a conversation until it is listed here.
  return mode != EnglishLabMode::phrasebook && mode != EnglishLabMode::grammar;
}

}  // namespace EnglishLabModes
