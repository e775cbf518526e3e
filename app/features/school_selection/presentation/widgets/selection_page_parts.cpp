/*
 * Builds the small widgets the school-choice pages are put together from: a scrolling column,
 * headings, fields, messages and cards. Sizes that depend on the window are set once on creation
 * and again through a WindowResizeWatcher, so a page need not handle resizing itself. The
 * functions return raw pointers: pieces given a parent belong to it, while the scroll area has
 * none and its caller must place or delete it. clearArea empties a layout so that it can be filled
 * anew.
 */
#include "features/school_selection/presentation/widgets/selection_page_parts.h"

#include "core/theme/app_tokens.h"
#include "core/theme/app_fonts.h"
#include "core/ui/page_layout.h"
#include "core/ui/ui_scale.h"
#include "core/ui/window_resize_watcher.h"
#include "shared/widgets/brand_paint.h"
#include "shared/widgets/brand_text.h"

#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace SelectionPageParts {

namespace {

const BrandPaint::Shadow kCardShadow{QColor::fromRgba(0x140D2149), 2, 6};

class Card : public QWidget {
 public:
  // The contents margins keep a layout set on the card inside the painted box. paintEvent takes
  // the same margins off, so the shadow has room within the widget, which cannot paint outside
  // itself.
  explicit Card(QWidget* parent) : QWidget(parent) { setContentsMargins(kCardShadow.margins()); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).marginsRemoved(kCardShadow.margins());
    BrandPaint::paintShadow(p, box, 12, kCardShadow);
    p.setPen(QPen(AppColors::color(AppColors::outlineVariant), 1));
    p.setBrush(AppColors::color(AppColors::surface));
    // Half a pixel inward puts the 1-pixel outline on whole pixels: a left edge at 0 moves to 0.5
    // and the pen covers 0 to 1, where it would otherwise blur over -0.5 to 0.5.
    p.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
  }
};

// A line edit with an icon painted in its left padding (side actions sit badly in styled fields).
class IconLineEdit : public QLineEdit {
 public:
  IconLineEdit(AppIcon icon, QWidget* parent) : QLineEdit(parent), m_icon(icon) {}

 protected:
  void paintEvent(QPaintEvent* event) override {
    QLineEdit::paintEvent(event);
    if (m_icon.isNull()) return;
    QPainter p(this);
    const qreal size = UiScale::iconSize(this) - 2;
    m_icon.paint(p, QRectF(14, (height() - size) / 2, size, size), size,
                 AppColors::color(AppColors::secondaryText));
  }

 private:
  AppIcon m_icon;
};

// With an icon size of 20 the text gets 42 pixels of padding; the icon, painted 18 wide from 14,
// ends at 32 and leaves a gap of 10. The 22 here and the 14 and 2 in paintEvent must change
// together.
void scaleField(QLineEdit* field, bool withIcon) {
  const int px = static_cast<int>(UiScale::fontSize(field, 15));
  const int left = withIcon ? static_cast<int>(UiScale::iconSize(field)) + 22 : 16;
  field->setStyleSheet(QStringLiteral("QLineEdit { font-size: %1px; padding-left: %2px; }"
                                      "QLineEdit:focus { padding-left: %3px; }")
                           .arg(px)
                           .arg(left)
                           .arg(left - 1));
}

}  // namespace

QScrollArea* scrollingColumn(QVBoxLayout** column) {
  auto* scroll = new QScrollArea;
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* content = new QWidget;
  content->setObjectName(QStringLiteral("pageColumn"));
  auto* outer = new QHBoxLayout(content);
  auto* inner = new QWidget(content);
  inner->setMaximumWidth(kMaxColumnWidth);
  outer->addWidget(inner);
  auto* layout = new QVBoxLayout(inner);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(12);
  const auto pad = [content, outer] { outer->setContentsMargins(PageLayout::pagePadding(content)); };
  new WindowResizeWatcher(content, pad);
  pad();
  // The content needs its layout before setWidget, or it would not become visible; from here the
  // scroll area owns it.
  scroll->setWidget(content);
  *column = layout;
  return scroll;
}

BrandText* heading(BiText text, QWidget* parent) {
  auto* label = new BrandText(
      std::move(text),
      [](const QWidget* w) {
        return AppFonts::font(w, AppTypeRole{18, 700});
      },
      AppColors::color(AppColors::deepBlue), 2, 0, parent);
  label->setContentsMargins(0, 8, 0, 0);
  return label;
}

QLineEdit* textField(const QString& placeholder, QWidget* parent, AppIcon leadingIcon) {
  auto* field = new IconLineEdit(leadingIcon, parent);
  field->setPlaceholderText(placeholder);
  const bool withIcon = !leadingIcon.isNull();
  new WindowResizeWatcher(field, [field, withIcon] { scaleField(field, withIcon); });
  scaleField(field, withIcon);
  return field;
}

BrandText* caption(BiText text, QWidget* parent) {
  return new BrandText(
      std::move(text),
      [](const QWidget* w) {
        return AppFonts::font(w, AppTypeRole{13, 600});
      },
      AppColors::color(AppColors::secondaryText), 1, 0, parent);
}

QWidget* labelled(BiText label, QWidget* field, QWidget* parent) {
  auto* box = new QWidget(parent);
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(6);
  column->addWidget(caption(std::move(label), box));
  field->setParent(box);
  column->addWidget(field);
  return box;
}

BrandText* message(BiText text, QWidget* parent) {
  auto* label = new BrandText(
      std::move(text),
      [](const QWidget* w) {
        return AppFonts::font(w, AppTypeRole{15, 500});
      },
      AppColors::color(AppColors::secondaryText), 3, 0, parent);
  label->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
  return label;
}

QWidget* card(QWidget* parent) {
  return new Card(parent);
}

void clearArea(QWidget* area) {
  QLayout* layout = area->layout();
  if (!layout) return;
  // takeAt hands the item over, so it is deleted here; that does not delete its widget, which goes
  // separately. The widget is hidden and detached at once, so it has left the area before its
  // delayed deletion.
  while (QLayoutItem* item = layout->takeAt(0)) {
    // Later, not now: the widget may be the one whose event is being handled.
    if (QWidget* w = item->widget()) {
      w->hide();
      w->setParent(nullptr);
      w->deleteLater();
    }
    delete item;
  }
}

QString loadFailedMessage() {
  return ::tr("Could not load schools. Check the connection and try again.",
              "स्कूल लोड नहीं हो सके। कनेक्शन जाँचकर फिर से कोशिश करें।");
}

}  // namespace SelectionPageParts
