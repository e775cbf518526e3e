#pragma once

#include <QRgb>
#include <QString>
#include <QStringList>

#include <array>

// The learning sessions an empty period can run, in the order the grid shows them.
enum class EmptyPeriodSession { gk, english, science, maths, environment, career };

struct EmptyPeriodSessionInfo {
  EmptyPeriodSession session;
  QString label;
  QString emoji;
  QString hindiLabel;
  QRgb accent;             // tints the session's card and its activity cards
  QStringList activities;  // five, in the order shown
};

namespace EmptyPeriod {

inline constexpr std::size_t kSessionCount = 6;

// Every session in member order.
const std::array<EmptyPeriodSessionInfo, kSessionCount>& sessions();
const EmptyPeriodSessionInfo& info(EmptyPeriodSession session);

}  // namespace EmptyPeriod
