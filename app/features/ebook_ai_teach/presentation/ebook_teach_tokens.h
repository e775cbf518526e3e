#pragma once

// The e-book AI teaching view's look: the colour of each kind of passage, the chalkboard, the
// highlight, the banners and the glyphs the common set lacks. Kept apart from the common tokens,
// which nearly every screen includes.
#include "core/theme/app_icon.h"
#include "core/theme/feature_inks.h"

#include <QRgb>

namespace EbookTeachInk {
// One colour per kind of passage, in the order of the kinds (book, explain, real life, trick, mistake,
// exam tip, worked example, practice, summary); it fills the badge and tints the row.
inline constexpr QRgb book = FeatureInks::EbookTeachInk::book;
inline constexpr QRgb explain = FeatureInks::EbookTeachInk::explain;
inline constexpr QRgb realLife = FeatureInks::EbookTeachInk::realLife;
inline constexpr QRgb trick = FeatureInks::EbookTeachInk::trick;
inline constexpr QRgb mistake = FeatureInks::EbookTeachInk::mistake;
inline constexpr QRgb examTip = FeatureInks::EbookTeachInk::examTip;
inline constexpr QRgb worked = FeatureInks::EbookTeachInk::worked;
inline constexpr QRgb practice = FeatureInks::EbookTeachInk::practice;
inline constexpr QRgb summary = FeatureInks::EbookTeachInk::summary;

inline constexpr QRgb chalkboard = FeatureInks::EbookTeachInk::chalkboard;
inline constexpr QRgb chalkboardBorder = FeatureInks::EbookTeachInk::chalkboardBorder;
inline constexpr QRgb chalk = FeatureInks::EbookTeachInk::chalk;
inline constexpr QRgb spoken = FeatureInks::EbookTeachInk::spoken;
inline constexpr QRgb quizBanner = FeatureInks::EbookTeachInk::quizBanner;
inline constexpr QRgb quizBannerText = FeatureInks::EbookTeachInk::quizBannerText;
inline constexpr QRgb stop = FeatureInks::EbookTeachInk::stop;
inline constexpr QRgb emptyPdfPane = FeatureInks::EbookTeachInk::emptyPdfPane;
inline constexpr QRgb pageBadge = FeatureInks::EbookTeachInk::pageBadge;
inline constexpr QRgb pdfArea = FeatureInks::EbookTeachInk::pdfArea;
// The theme has no tertiary role: the partly-voiced banner takes the pale purple of the trick kind.
inline constexpr QRgb partlyVoiced = FeatureInks::EbookTeachInk::partlyVoiced;
inline constexpr QRgb partlyVoicedText = FeatureInks::EbookTeachInk::partlyVoicedText;
}  // namespace EbookTeachInk

