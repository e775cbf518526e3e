/*
 * Holds the fixed catalogue of learning sessions: labels in two languages, an emoji, an accent
 * colour and the suggested activities. The table is built once and then handed out by reference;
 * the page walks it to lay out its grid and fetches a single entry when a session is opened. That
 * fetch uses the enum value as the array index, so the order of the rows and the order of the enum
 * members have to agree.
 */
#include "features/empty_period/domain/empty_period_session.h"

#include "features/empty_period/presentation/empty_period_look.h"

namespace {

// Decodes each literal as UTF-8, which the Hindi text and emoji need, and keeps the order given.
QStringList emptyPeriodTexts(std::initializer_list<const char*> texts) {
  QStringList out;
  for (const char* text : texts) out.append(QString::fromUtf8(text));
  return out;
}

}  // namespace

// The table is a function-local static: built on the first call, thread-safely, and kept until the
// program ends, so references to its entries stay valid after the call.
const std::array<EmptyPeriodSessionInfo, EmptyPeriod::kSessionCount>& EmptyPeriod::sessions() {
  namespace Ink = EmptyPeriodInk;
  // Rows must follow the enum order: maths has value 3, so it has to be the fourth row. One row
  // too many does not compile, but a missing one does: the last entry would then be
  // value-initialised, with session gk, empty texts and no activities.
  static const std::array<EmptyPeriodSessionInfo, kSessionCount> all{{
      {EmptyPeriodSession::gk, QStringLiteral("GK Session"), QStringLiteral("🌍"),
       QStringLiteral("सामान्य ज्ञान"), Ink::gk,
       emptyPeriodTexts({"🌍 भारत के राज्यों और उनकी राजधानियों के नाम बताएं।",
                         "📚 Ask AI: \"Tell me 5 interesting facts about India.\"",
                         "🏆 Quiz: भारत के राष्ट्रीय प्रतीक कौन-कौन से हैं?",
                         "🗺️ World leaders and their countries.",
                         "💡 Current affairs — what's happening in India today?"})},
      {EmptyPeriodSession::english, QStringLiteral("Spoken English"), QStringLiteral("🗣️"),
       QStringLiteral("अंग्रेज़ी बोलना"), Ink::english,
       emptyPeriodTexts({"🗣️ Practice: \"My name is ___ and I study in ___.\"",
                         "📖 Learn 5 new English words with Hindi meanings.",
                         "✍️ Write 3 sentences about your village.",
                         "🎤 Ask AI Teacher to correct your English pronunciation.",
                         "📝 Learn: Days of the week, months, numbers in English."})},
      {EmptyPeriodSession::science, QStringLiteral("Science Discovery"), QStringLiteral("🔬"),
       QStringLiteral("विज्ञान की खोज"), Ink::science,
       emptyPeriodTexts({"🔬 \"Why is the sky blue?\" — Ask AI Teacher!",
                         "🌱 How do plants make food? (Photosynthesis)",
                         "⚡ What is electricity? How does a bulb glow?",
                         "🌊 Water cycle — rain, evaporation, cloud formation.",
                         "🧪 Home experiment: Mix baking soda + vinegar. What happens?"})},
      {EmptyPeriodSession::maths, QStringLiteral("Maths Practice"), QStringLiteral("➗"),
       QStringLiteral("गणित अभ्यास"), Ink::maths,
       emptyPeriodTexts({"🔢 Multiplication tables 12–20 practice.",
                         "➗ Mental math: 125 × 8 = ? (Use shortcuts!)", "📐 Find area of your classroom.",
                         "💰 Word problem: If 1 kg rice costs ₹45, how much for 8 kg?",
                         "🎲 Magic number puzzles with AI Teacher."})},
      {EmptyPeriodSession::environment, QStringLiteral("Environment"), QStringLiteral("🌱"),
       QStringLiteral("पर्यावरण जागरूकता"), Ink::environment,
       emptyPeriodTexts({"🌳 Name 5 trees in your village and their uses.",
                         "💧 Why is saving water important? 3 ways to save water.",
                         "♻️ What can you recycle at home?",
                         "🌡️ Climate change — what is it and how can students help?",
                         "🐦 Local birds and animals of your region."})},
      {EmptyPeriodSession::career, QStringLiteral("Career Guidance"), QStringLiteral("🎯"),
       QStringLiteral("करियर मार्गदर्शन"), Ink::career,
       emptyPeriodTexts({"🎯 Top government jobs after Class 10 — know your options!",
                         "📚 UPSC, SSC, Banking exams — when to start preparing?",
                         "💼 Skills for the future: Computers, English, Communication.",
                         "🌟 Inspiring stories: Students from villages who became IAS/IPS.",
                         "🏫 Scholarship opportunities for government school students."})},
  }};
  return all;
}

// The index is not range-checked, so the session must be one of the enum's members: gk reads entry
// 0 and career entry 5, the last.
const EmptyPeriodSessionInfo& EmptyPeriod::info(EmptyPeriodSession session) {
  return sessions()[static_cast<std::size_t>(session)];
}
