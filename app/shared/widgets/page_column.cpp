/*
 * Builds a scroll area around nested layouts: m_content fills the viewport and carries the page
 * padding, a row inside it centres m_columnWidget, and m_column stacks what pages add. The
 * constructor fixes the structure from the options; afterwards the padding alone is recomputed, by
 * _pad, as the window changes size.
 */
#include "shared/widgets/page_column.h"

#include "core/theme/app_tokens.h"
#include "core/ui/page_layout.h"
#include "core/ui/ui_scale.h"
#include "core/ui/window_resize_watcher.h"

#include <QHBoxLayout>
#include <QScrollBar>
#include <QVBoxLayout>

// QWIDGETSIZE_MAX is Qt's own default maximum, so full means no limit. The last return serves
// values outside the enum.
int PageColumn::maxWidth(Width width) {
  switch (width) {
    case Width::narrow: return 440;
    case Width::card: return 560;
    case Width::front: return 640;
    case Width::medium: return 720;
    case Width::wide: return 860;
    case Width::extraWide: return 1100;
    case Width::dashboard: return 1600;
    case Width::full: return QWIDGETSIZE_MAX;
  }
  return 860;
}

PageColumn::PageColumn(Options options, QWidget* parent)
    : QScrollArea(parent), m_options(std::move(options)) {
  setObjectName(m_options.name.isEmpty() ? QStringLiteral("pageScroll") : m_options.name);
  setWidgetResizable(true);
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  viewport()->setAutoFillBackground(false);
  if (m_options.onDark) {
    verticalScrollBar()->setStyleSheet(
        QStringLiteral(
            "QScrollBar:vertical { background: transparent; width: 8px; margin: 4px 2px; }"
            " QScrollBar::handle:vertical { background: %1; border-radius: 3px;"
            " min-height: 40px; }"
            " QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0px; }"
            " QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }")
            .arg(AppColors::css(AppColors::onDarkHandle)));
  }

  m_content = new QWidget;
  m_content->setObjectName(QStringLiteral("pageColumn"));
  auto* rows = new QVBoxLayout(m_content);
  rows->setSpacing(0);
  auto* centre = new QHBoxLayout;
  centre->setContentsMargins(0, 0, 0, 0);
  // The stretch below keeps a short column at its own height at the top; an equal one above
  // centres it. With fillHeight there is neither, and the row takes the free height itself, so
  // fillHeight overrides centreVertically.
  if (m_options.centreVertically && !m_options.fillHeight) rows->addStretch(1);
  rows->addLayout(centre, m_options.fillHeight ? 1 : 0);
  if (!m_options.fillHeight) rows->addStretch(1);

  m_columnWidget = new QWidget(m_content);
  m_columnWidget->setObjectName(QStringLiteral("pageColumnBody"));
  m_columnWidget->setMaximumWidth(maxWidth(m_options.width));
  m_columnWidget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  // Once the column is at its maximum width, the row splits the rest evenly: a 440 column in a
  // 1000 pixel row has 280 on each side.
  centre->addWidget(m_columnWidget, 1);
  m_column = new QVBoxLayout(m_columnWidget);
  m_column->setContentsMargins(0, 0, 0, 0);
  m_column->setSpacing(m_options.spacing);

  new WindowResizeWatcher(m_content, [this] { _pad(); });
  // Sets the first padding without waiting for a resize; it needs the layout already installed on
  // m_content.
  _pad();
  setWidget(m_content);
  // The page behind shows through (the frame or the page paints the background); setWidget has just
  // made the content fill its own.
  m_content->setAutoFillBackground(false);
}

// Padding given in the options wins, even for a dashboard. Otherwise a dashboard goes by its
// window's width (1440 gives 16, 1441 gives 24) and other widths keep the page padding.
void PageColumn::_pad() {
  QMargins padding = PageLayout::pagePadding(m_content);
  if (m_options.padding) {
    padding = *m_options.padding;
  } else if (m_options.width == Width::dashboard) {
    const int side = dashboardPaddingForWidth(UiScale::windowWidth(m_content));
    padding = QMargins(side, side, side, side);
  }
  m_content->layout()->setContentsMargins(padding);
}

// Keeps the layout call out of the add() template, since the header only forward-declares
// QVBoxLayout.
void PageColumn::_add(QWidget* widget, int stretch, Qt::Alignment align) {
  m_column->addWidget(widget, stretch, align);
}

void PageColumn::addSpacing(int size) {
  m_column->addSpacing(size);
}

void PageColumn::addStretch(int stretch) {
  m_column->addStretch(stretch);
}

void PageColumn::addLayout(QLayout* layout, int stretch) {
  m_column->addLayout(layout, stretch);
}
