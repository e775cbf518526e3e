#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

namespace kit {

// Money is stored as the records store it (rupee reals) and computed in whole paise: ten payments of
// 0.10 added as reals leave 1.1e-16 owing, added as paise they leave nothing.

// The rupee amount in whole paise, halves away from zero (0.005 rupees is stored as a little less and
// gives 0 paise; 0.125 gives 13).
qint64 paiseOf(double rupees);
// The paise as a rupee real (exact for every amount a school meets).
double rupeesOf(qint64 paise);
// The paise as whole rupees, halves away from zero (-0.50 rupees gives -1, 0.49 gives 0), for texts that
// print rupees without decimals.
qint64 wholeRupeesOf(qint64 paise);
// A typed amount of rupees: digits with at most two after the point ("25000", "25000.5", "0.75");
// none for a sign, a separator, an exponent, more decimals or more than twelve whole digits.
std::optional<qint64> typedPaise(const QString& text);

}  // namespace kit
