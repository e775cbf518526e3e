#include "features/school_selection/presentation/widgets/step_dropdown.h"

#include "core/theme/app_tokens.h"
#include "core/theme/app_icon.h"
#include "core/ui/ui_scale.h"
#include "core/ui/window_resize_watcher.h"
#include "features/school_selection/presentation/widgets/selection_page_parts.h"
#include "shared/widgets/brand_text.h"

#include <QComboBox>
#include <QPainter>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

// The list's own arrow is drawn here: the styled field has no image for it.
class StepComboBox : public QComboBox {
 public:
  explicit StepComboBox(QWidget* parent) : QComboBox(parent) {}

 protected:
  void paintEvent(QPaintEvent* event) override {
    QComboBox::paintEvent(event);
    QPainter p(this);
    const qreal size = UiScale::iconSize(this);
    const QColor ink = AppColors::color(isEnabled() ? AppColors::secondaryText : AppColors::disabledText);
    AppIcons::expandMore.paint(p, QRectF(width() - size - 12, (height() - size) / 2, size, size), size, ink);
  }
};

}  // namespace

StepDropdown::StepDropdown(BiText label, std::function<void(const QString&)> onChanged, QWidget* parent)
    : QWidget(parent), m_label(std::move(label)), m_onChanged(std::move(onChanged)) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(6);
  m_caption = SelectionPageParts::caption(m_label, this);
  column->addWidget(m_caption);
  m_combo = new StepComboBox(this);
  m_combo->setAccessibleName(m_label.text());
  m_combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  m_combo->setMinimumContentsLength(8);
  m_combo->setMaxVisibleItems(12);
  column->addWidget(m_combo);
  connect(m_combo, &QComboBox::activated, this, [this](int index) {
    if (index >= 0 && index < m_options.size() && m_onChanged) m_onChanged(m_options.at(index));
  });
  connect(&AppLocale::hindiListenable(), &AppLocale::changed, this,
          [this](bool) { m_combo->setAccessibleName(m_label.text()); });
  new WindowResizeWatcher(this, [this] { _applyScale(); });
  _applyScale();
  setOptions({}, std::nullopt);
}

void StepDropdown::setOptions(const QStringList& options, const std::optional<QString>& value) {
  const QSignalBlocker block(m_combo);
  if (options != m_options) {
    m_options = options;
    m_combo->clear();
    m_combo->addItems(m_options);
  }
  m_combo->setCurrentIndex(value ? static_cast<int>(m_options.indexOf(*value)) : -1);
  m_combo->setEnabled(!m_options.isEmpty());
}

std::optional<QString> StepDropdown::value() const {
  const int index = m_combo->currentIndex();
  return index >= 0 && index < m_options.size() ? std::optional<QString>(m_options.at(index)) : std::nullopt;
}

bool StepDropdown::choose(const QString& value) {
  const int index = static_cast<int>(m_options.indexOf(value));
  if (index < 0 || !m_combo->isEnabled()) return false;
  m_combo->setCurrentIndex(index);
  emit m_combo->activated(index);
  return true;
}

void StepDropdown::_applyScale() {
  const int px = static_cast<int>(UiScale::fontSize(this, 15));
  const int height = static_cast<int>(UiScale::buttonHeight(this)) + 4;
  m_combo->setStyleSheet(
      QStringLiteral("QComboBox { font-size: %1px; min-height: %2px; padding: 0 48px 0 16px; }"
                     "QComboBox::drop-down { border: none; width: 44px; background: transparent; }"
                     "QComboBox::down-arrow { image: none; width: 0; height: 0; }"
                     "QComboBox QAbstractItemView { font-size: %1px; }")
          .arg(px)
          .arg(height - 2));
}
