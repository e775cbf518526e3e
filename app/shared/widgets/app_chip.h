#pragma once

#include "core/theme/app_icon.h"
#include "shared/widgets/app_text.h"

#include <optional>

// The tone of a chip: the brand chip, a state, or grey for something switched off.
enum class ChipTone { brand, success, warning, danger, neutral };

struct AppChipOptions {
  ChipTone tone = ChipTone::brand;
  // A colour of the chip's own in place of the tone's, for a kind of content (a question type, a card).
  std::optional<QRgb> accent = std::nullopt;
  // Solid in its colour with white text (a count, a number); one or two characters then make a circle.
  bool filled = false;
  // A thin border in the text's colour around the tint (a count that names its kind by colour).
  bool outlined = false;
  std::optional<AppIcon> icon = std::nullopt;  // before the text, in the text's colour
  QString name = {};
};

// A small rounded label with a tinted background (a role, a status, a tag).
class AppChip : public AppText {
  Q_OBJECT
 public:
  explicit AppChip(BiText text = {}, AppChipOptions options = {}, QWidget* parent = nullptr);

  void setTone(ChipTone tone);
  ChipTone tone() const { return m_tone; }
  const AppChipOptions& chipOptions() const { return m_options; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  bool _round() const;
  qreal _iconSize() const;

  ChipTone m_tone;
  AppChipOptions m_options;
};
