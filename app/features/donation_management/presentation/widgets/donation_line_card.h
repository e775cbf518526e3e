#pragma once

#include "core/theme/app_tokens.h"

#include <QRgb>
#include <QString>

class AppCard;
class QVBoxLayout;
class QWidget;

// One row card of the donation lists (the CSR records, the leaderboard, the donor wall): a mark on the
// left, a column of texts the caller fills, and the amount on the right.
struct DonationLineCard {
  AppCard* card = nullptr;
  QVBoxLayout* texts = nullptr;
};

// `leading` sits at the left (at the top when `leadingAtTop`); `amount` is shown bold in `amountColor`
// (`amountName` names it for tests).
DonationLineCard donationLineCard(const QString& name, QWidget* leading, const QString& amount,
                                  const QString& amountName, bool leadingAtTop = false,
                                  QRgb amountColor = AppColors::successDark);
