#pragma once

#include "core/l10n/bi_text.h"

#include <QList>
#include <QWidget>

class BrandText;

// The dark-blue header band of home pages: the mark with the product name, trailing components (usually
// chips), a title and a subtitle, each cut to one line.
class BrandHero : public QWidget {
  Q_OBJECT
 public:
  BrandHero(BiText title, BiText subtitle, QList<QWidget*> trailing = {}, QWidget* parent = nullptr);

  // 32 px above a window width of 1440, else 26.
  static qreal titleSizeFor(int windowWidth) { return windowWidth > 1440 ? 32 : 26; }

  BrandText* titleText() const { return m_title; }
  BrandText* subtitleText() const { return m_subtitle; }
  // The band inside the room kept for its shadow.
  QRectF bandRect() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  BrandText* m_title;
  BrandText* m_subtitle;
};
