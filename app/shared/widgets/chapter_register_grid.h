#pragma once

#include "core/theme/app_icon.h"
#include "shared/widgets/chapter_register_look.h"

#include <QAbstractButton>
#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

struct ChapterRegisterEntry {
  QString label;  // usually the chapter number; "•" when it has none
  QString title;  // the full name, shown as the tooltip
  bool taught = false;
  std::optional<AppIcon> icon;  // what the chapter holds (videos, a PDF, ...)
};

// One square of the register.
class ChapterRegisterTile : public QAbstractButton {
  Q_OBJECT
 public:
  static constexpr int kSide = 64;

  ChapterRegisterTile(ChapterRegisterEntry entry, int index, QWidget* parent);

  const ChapterRegisterEntry& entry() const { return m_entry; }
  int index() const { return m_index; }
  QColor fillColor() const;
  // Which corner marks it shows.
  bool showsCheck() const { return m_entry.taught; }
  bool showsIcon() const { return m_entry.icon.has_value(); }

  QSize sizeHint() const override { return {kSide, kSide}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  ChapterRegisterEntry m_entry;
  int m_index;
};

// The class register of chapters: a legend with the taught count, then the chapter squares wrapping left to
// right; green for taught, amber for not yet taught.
class ChapterRegisterGrid : public QWidget {
  Q_OBJECT
 public:
  static constexpr QRgb kTaughtColor = ChapterRegisterLook::taught;
  static constexpr QRgb kNotTaughtColor = ChapterRegisterLook::notTaught;

  ChapterRegisterGrid(QList<ChapterRegisterEntry> entries, std::function<void(int)> onTap,
                      QWidget* parent = nullptr);

  void setEntries(QList<ChapterRegisterEntry> entries);
  const QList<ChapterRegisterEntry>& entries() const { return m_entries; }
  QList<ChapterRegisterTile*> tiles() const { return m_tiles; }
  int taughtCount() const;
  // The count at the legend's right, e.g. "1/3 done".
  QString countText() const;
  bool isEmptyState() const { return m_entries.isEmpty(); }

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void _layoutTiles();
  QList<QPoint> tilePositions(int width) const;
  int legendHeight() const;

  QList<ChapterRegisterEntry> m_entries;
  std::function<void(int)> m_onTap;
  QList<ChapterRegisterTile*> m_tiles;
};
