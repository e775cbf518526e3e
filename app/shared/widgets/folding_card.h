#pragma once

#include "core/l10n/bi_text.h"
#include "shared/widgets/app_card.h"

#include <QAbstractButton>

class AppIconView;
class AppText;

// A card that shows only its title until it is opened: a tap on the title row (or Space on it) shows
// or hides the content below, with a chevron that tells which. Closed at first.
class FoldingCard : public AppCard {
  Q_OBJECT
 public:
  FoldingCard(BiText title, QWidget* content, QString name = {}, QWidget* parent = nullptr);

  bool isOpen() const { return m_open; }
  void setOpen(bool open);
  // The title row, pressed to open or close the card.
  QAbstractButton* header() const { return m_header; }
  QWidget* content() const { return m_content; }

 signals:
  void toggled(bool open);

 private:
  QAbstractButton* m_header = nullptr;
  AppIconView* m_chevron = nullptr;
  QWidget* m_content = nullptr;
  bool m_open = false;
};
