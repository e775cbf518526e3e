#pragma once

#include <QList>
#include <QString>

#include <optional>
#include <utility>

// The steps of a morning assembly, in their order.
enum class AssemblyStep { prayer, anthem, thought, news };

// What one step shows and speaks.
struct AssemblyContent {
  AssemblyStep step = AssemblyStep::prayer;
  QString title;    // English
  QString titleHi;  // Hindi
  std::optional<QString> speakText{};

  // The text spoken for the step: speakText, else the title, a space and the Hindi title.
  QString spokenText() const;

  bool operator==(const AssemblyContent&) const = default;
};

namespace MorningAssembly {

inline constexpr int kStepCount = 4;

// The step's English and Hindi labels ("Thought of the Day", "विचार").
std::pair<QString, QString> stepLabels(AssemblyStep step);
// The heading shown for a step: both labels joined by " / ".
QString stepHeading(AssemblyStep step);

// The thought of a day of the month (1 to 31): the day modulo 5.
int thoughtIndex(int dayOfMonth);
// The English and Hindi sides of thought 0 to 4.
std::pair<QString, QString> thought(int index);

// The four steps with the thought of `dayOfMonth`; the news step waits for its news.
QList<AssemblyContent> sequenceForDay(int dayOfMonth);

// The headline read when no news can be had.
QString newsFallback();
// The news step of a news text: the part before the first "/" as title, the part after the last "/" as
// Hindi line (the whole text when there is no "/"), the whole text spoken.
AssemblyContent newsContent(const QString& text);

}  // namespace MorningAssembly
