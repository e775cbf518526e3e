#pragma once

#include "shared/widgets/app_text.h"

// The tone of a chip: the brand chip, a state, or grey for something switched off.
enum class ChipTone { brand, success, warning, danger, neutral };

struct AppChipOptions {
  ChipTone tone = ChipTone::brand;
  QString name = {};
};

// A small rounded label with a tinted background (a role, a status, a tag).
class AppChip : public AppText {
  Q_OBJECT
 public:
  explicit AppChip(BiText text = {}, AppChipOptions options = {}, QWidget* parent = nullptr);

  void setTone(ChipTone tone);
  ChipTone tone() const { return m_tone; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  ChipTone m_tone;
};
