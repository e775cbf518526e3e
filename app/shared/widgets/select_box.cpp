/*
 * Wraps a combo box in a labelled form field and keeps its items in step with m_choices, index by
 * index. A user's pick arrives through the combo's activated signal and is turned back into a
 * value for onChanged; setChoices sets the selection without that callback. Language changes
 * rewrite the item texts, and window resizes rebuild the style sheet from the current font and
 * height.
 */
#include "shared/widgets/select_box.h"

#include "core/theme/app_fonts.h"
#include "core/theme/app_icon.h"
#include "core/ui/ui_scale.h"
#include "core/ui/window_resize_watcher.h"
#include "shared/widgets/app_text.h"
#include "shared/widgets/wheel_guard.h"

#include <QComboBox>
#include <QPainter>
#include <QSignalBlocker>
#include <QStyleOptionComboBox>
#include <QStylePainter>

#include <algorithm>

namespace {

// The list's own arrow is drawn here: the styled field has no image for it. The wheel is guarded as
// on every value control (wheel_guard.h).
class SelectComboBox : public QComboBox {
 public:
  explicit SelectComboBox(QWidget* parent = nullptr) : QComboBox(parent) {
    setFocusPolicy(Qt::StrongFocus);
    guardWheel(this);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    // As QComboBox paints itself, but a choice longer than the field ends in "…" instead of being cut
    // mid-letter; the whole text is the tooltip.
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    // An icon takes its width plus 4 px from the text. The result can go below zero in a tiny
    // field, hence the clamp in the next step.
    const int room = field.width() - (option.currentIcon.isNull() ? 0 : option.iconSize.width() + 4);
    const QString whole = option.currentText;
    option.currentText = fontMetrics().elidedText(whole, Qt::ElideRight, std::max(0, room));
    // Only the style option holds the shortened text, so the combo's own text stays whole and the
    // tooltip is cleared once it fits again.
    setToolTip(option.currentText == whole ? QString() : whole);
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
    // A widget can have only one active painter, so this one ends before the arrow's begins.
    painter.end();
    QPainter p(this);
    const qreal size = UiScale::iconSize(this);
    const QColor ink = AppColors::color(isEnabled() ? AppColors::secondaryText : AppColors::disabledText);
    AppIcons::expandMore.paint(p, QRectF(width() - size - 12, (height() - size) / 2, size, size), size, ink);
  }
};

// Order counts: the same choices in another order are a different list, because the combo's items
// are matched to m_choices by index.
bool sameValues(const QList<SelectOption>& a, const QList<SelectOption>& b) {
  if (a.size() != b.size()) return false;
  for (int i = 0; i < a.size(); ++i) {
    if (a[i].value != b[i].value || !(a[i].text == b[i].text)) return false;
  }
  return true;
}

}  // namespace

QComboBox* createDropDown(QWidget* parent) {
  return new SelectComboBox(parent);
}

// The base takes its values before m_options is initialised by moving from options, so the body
// must read m_options.
SelectBox::SelectBox(Options options, QWidget* parent)
    : FormField(options.label, options.surface, options.name, parent), m_options(std::move(options)) {
  m_combo = new SelectComboBox;
  if (!m_options.name.isEmpty()) m_combo->setObjectName(m_options.name);
  // The width hint comes from the minimum contents length, so long choices do not widen the field.
  m_combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  m_combo->setMinimumContentsLength(8);
  m_combo->setMaxVisibleItems(12);
  setInput(m_combo);
  setFocusProxy(m_combo);
  // activated comes from a user's pick or from choose(), not from setCurrentIndex, so setting a
  // value in code does not call onChanged.
  connect(m_combo, &QComboBox::activated, this, [this](int index) {
    if (index >= 0 && index < m_choices.size() && m_options.onChanged)
      m_options.onChanged(m_choices.at(index).value);
  });
  connect(&AppLocale::hindiListenable(), &AppLocale::changed, this, [this] { _retranslate(); });
  new WindowResizeWatcher(this, [this] { _restyle(); });
  _restyle();
  setChoices({});
}

void SelectBox::setChoices(QList<SelectOption> choices, const std::optional<QString>& value) {
  // Clearing and refilling moves the current index, and adding the first item selects it;
  // listeners must not see those steps.
  const QSignalBlocker block(m_combo);
  if (!sameValues(choices, m_choices)) {
    m_choices = std::move(choices);
    m_combo->clear();
    for (const SelectOption& c : m_choices) m_combo->addItem(c.text.text(), c.value);
  }
  // No value and a value missing from the choices both give -1, which selects nothing.
  m_combo->setCurrentIndex(value ? static_cast<int>(values().indexOf(*value)) : -1);
  m_combo->setEnabled(!m_choices.isEmpty());
  _retranslate();
}

QStringList SelectBox::values() const {
  QStringList out;
  for (const SelectOption& c : m_choices) out << c.value;
  return out;
}

std::optional<QString> SelectBox::value() const {
  const int index = m_combo->currentIndex();
  return index >= 0 && index < m_choices.size() ? std::optional<QString>(m_choices.at(index).value)
                                                : std::nullopt;
}

bool SelectBox::choose(const QString& value) {
  const int index = static_cast<int>(values().indexOf(value));
  if (index < 0 || !m_combo->isEnabled()) return false;
  m_combo->setCurrentIndex(index);
  // setCurrentIndex does not emit activated, so it is emitted by hand to reach the same handler as
  // a real pick.
  emit m_combo->activated(index);
  return true;
}

// Texts are replaced in place, which keeps the current index; clearing the combo would lose it.
void SelectBox::_retranslate() {
  for (int i = 0; i < m_choices.size() && i < m_combo->count(); ++i)
    m_combo->setItemText(i, m_choices[i].text.text());
  m_combo->setAccessibleName(labelText() ? labelText()->text() : QString());
}

void SelectBox::_restyle() {
  const int px = qRound(AppFonts::pixelSize(this, AppType::bodyLarge));
  // A button height of 48 gives 52 here and a min-height of 50 in the style sheet.
  const int height = qRound(UiScale::buttonHeight(this)) + 4;
  const QString css = QStringLiteral(
                          "QComboBox { font-size: %1px; min-height: %2px; padding: 0 48px 0 16px; }"
                          "QComboBox::drop-down { border: none; width: 44px; background: transparent; }"
                          "QComboBox::down-arrow { image: none; width: 0; height: 0; }"
                          "QComboBox QAbstractItemView { font-size: %1px; }")
                          .arg(px)
                          .arg(height - 2);
  // Setting a style sheet makes Qt restyle the widget, so an unchanged one is skipped on resize.
  if (css != m_combo->styleSheet()) m_combo->setStyleSheet(css);
}
