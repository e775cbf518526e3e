#pragma once

#include "core/theme/app_tokens.h"

#include <QMargins>
#include <QScrollArea>

#include <optional>

class QVBoxLayout;

// How a page column sits in its page: its width class, spacing between its children, padding around
// it (the page padding, which follows the window, when none is given), whether it is centred vertically
// (a form alone on its page) or fills the page's height, and whether it stands on a dark brand surface
// (pale scroll bar).
struct PageColumnOptions {
  // The widest the column grows; on wider windows it stays centred.
  enum class Width {
    narrow,     // 440: a form alone on its page (sign-in, update)
    card,       // 560: one card alone on its page
    front,      // 640: a front page of tiles and links for anybody
    medium,     // 720: a profile
    wide,       // 860: settings
    extraWide,  // 1100: lists and wizards that use a smart board's width
    dashboard,  // 1600: the role homes, whose padding is 24 on windows wider than 1440, else 16
    full,       // the whole width: consoles, lists and sheets
  };

  Width width = Width::wide;
  int spacing = AppSpace::m;
  std::optional<QMargins> padding = std::nullopt;
  bool centreVertically = false;
  // The column takes at least the page's height, so that a stretch added to it pushes what follows to
  // the bottom (a question and its buttons under the content).
  bool fillHeight = false;
  bool onDark = false;
  QString name = {};
};

// The body of a page: one centred column of components in a scroll area, with the page padding. Pages
// add their components top to bottom:
//   auto* column = new PageColumn({.width = PageColumn::Width::wide});
//   column->add(new SectionCard({.title = BiText("Display", "प्रदर्शन"), .icon = AppIcons::tv}, choice));
class PageColumn : public QScrollArea {
  Q_OBJECT
 public:
  using Options = PageColumnOptions;
  using Width = PageColumnOptions::Width;

  explicit PageColumn(Options options = {}, QWidget* parent = nullptr);

  static int maxWidth(Width width);
  // The padding of a dashboard column on all four sides, by the width of its window.
  static int dashboardPaddingForWidth(int windowWidth) { return windowWidth > 1440 ? 24 : 16; }

  // Adds `widget` below the others and gives it back.
  template <class W>
  W* add(W* widget, int stretch = 0, Qt::Alignment align = {}) {
    _add(widget, stretch, align);
    return widget;
  }
  void addSpacing(int size);
  void addStretch(int stretch = 1);
  void addLayout(QLayout* layout, int stretch = 0);
  // The column's own layout, for what add() does not cover (inserting, removing).
  QVBoxLayout* columnLayout() const { return m_column; }
  // The column widget (the parent of everything added).
  QWidget* column() const { return m_columnWidget; }
  const Options& options() const { return m_options; }

 private:
  void _add(QWidget* widget, int stretch, Qt::Alignment align);
  void _pad();

  Options m_options;
  QWidget* m_content = nullptr;
  QWidget* m_columnWidget = nullptr;
  QVBoxLayout* m_column = nullptr;
};
