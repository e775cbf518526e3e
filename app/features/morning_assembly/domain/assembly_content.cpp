/*
 * Holds the assembly's fixed texts and the rules that turn a day of the month or a news text into
 * steps. sequenceForDay builds the whole list, with the news step as a loading text; newsContent
 * later makes the step that takes its place. The functions keep no state, so the same input gives
 * the same steps.
 */
#include "features/morning_assembly/domain/assembly_content.h"

#include <array>

QString AssemblyContent::spokenText() const {
  return speakText ? *speakText : title + QLatin1Char(' ') + titleHi;
}

namespace MorningAssembly {

namespace {

struct AssemblyThought {
  const char* english;
  const char* hindi;
};

// The number of thoughts is also the modulus in thoughtIndex, so adding one changes which thought
// falls on which day.
constexpr std::array<AssemblyThought, 5> kAssemblyThoughts{{
    {"Education is the most powerful weapon.", "शिक्षा सबसे शक्तिशाली हथियार है।"},
    {"Discipline is the bridge between goals and accomplishment.", "अनुशासन लक्ष्य और सफलता का पुल है।"},
    {"Hard work beats talent when talent does not work hard.", "मेहनत प्रतिभा को मात देती है।"},
    {"Be the change you wish to see in the world.", "वह बदलाव बनें जो आप दुनिया में देखना चाहते हैं।"},
    {"Unity in diversity is India's strength.", "विविधता में एकता भारत की शक्ति है।"},
}};

}  // namespace

std::pair<QString, QString> stepLabels(AssemblyStep step) {
  // There is no default case, so a compiler can warn when a new step lacks its labels; a value
  // outside the enum gets two empty strings.
  switch (step) {
    case AssemblyStep::prayer: return {QStringLiteral("Morning Prayer"), QStringLiteral("प्रार्थना")};
    case AssemblyStep::anthem: return {QStringLiteral("National Anthem"), QStringLiteral("राष्ट्रगान")};
    case AssemblyStep::thought: return {QStringLiteral("Thought of the Day"), QStringLiteral("विचार")};
    case AssemblyStep::news: return {QStringLiteral("School News"), QStringLiteral("समाचार")};
  }
  return {};
}

QString stepHeading(AssemblyStep step) {
  const auto [english, hindi] = stepLabels(step);
  return english + QStringLiteral(" / ") + hindi;
}

// Day 13 gives 13 % 5 = 3, the fourth thought; days 5, 10 and 15 give 0, the first. A day from 1
// to 31 stays within the table.
int thoughtIndex(int dayOfMonth) {
  return dayOfMonth % static_cast<int>(kAssemblyThoughts.size());
}

std::pair<QString, QString> thought(int index) {
  // at() checks the range and throws std::out_of_range; a negative index becomes a huge size_t and
  // is caught the same way.
  const AssemblyThought& t = kAssemblyThoughts.at(static_cast<size_t>(index));
  return {QString::fromUtf8(t.english), QString::fromUtf8(t.hindi)};
}

QList<AssemblyContent> sequenceForDay(int dayOfMonth) {
  const auto [english, hindi] = thought(thoughtIndex(dayOfMonth));
  return {
      {AssemblyStep::prayer, QStringLiteral("Morning Prayer — Om Shanti"),
       QStringLiteral("प्रातःकालीन प्रार्थना"),
       QStringLiteral(
           "हे ईश्वर, हमें ज्ञान, सद्बुद्धि और अनुशासन दें। हम सभी मिलकर अपने देश और विद्यालय की सेवा करें। ॐ शांति।")},
      {AssemblyStep::anthem, QStringLiteral("Jana Gana Mana — National Anthem of India"),
       QStringLiteral("जन गण मन — भारत का राष्ट्रगान"),
       QStringLiteral("कृपया खड़े होकर राष्ट्रगान गाएं। जन गण मन अधिनायक जय हे, भारत भाग्य विधाता।")},
      {AssemblyStep::thought, english, hindi, english + QLatin1Char(' ') + hindi},
      {AssemblyStep::news, QStringLiteral("Loading school news..."),
       QStringLiteral("स्कूल समाचार लोड हो रहा है..."), std::nullopt},
  };
}

QString newsFallback() {
  return QStringLiteral(
      "Today: Focus on cleanliness drive in school. / आज: विद्यालय में स्वच्छता अभियान पर ध्यान दें।");
}

// "Good day / Namaste" gives the title "Good day" and the Hindi line "Namaste". With more slashes,
// as in "a/b/c", the lines show "a" and "c", while the middle is still spoken because speakText
// keeps the whole text.
AssemblyContent newsContent(const QString& text) {
  const qsizetype first = text.indexOf(QLatin1Char('/'));
  const qsizetype last = text.lastIndexOf(QLatin1Char('/'));
  return AssemblyContent{
      .step = AssemblyStep::news,
      .title = (first < 0 ? text : text.left(first)).trimmed(),
      .titleHi = last < 0 ? text : text.mid(last + 1).trimmed(),
      .speakText = text,
  };
}

}  // namespace MorningAssembly
