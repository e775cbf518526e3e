/*
 * Shows the selected school in a card with a button leading to the school selection. The
 * constructor builds the widgets once and subscribes to selectedSchoolProvider; each notification
 * runs _refresh, which copies the school out of the provider's state, fills the labels and shows
 * or hides the card. _changeSchool turns the kept return location into a selection address and
 * passes it to the router.
 */
#include "core/school_context/presentation/selected_school_banner.h"

#include "core/school_context/domain/school_context_guard.h"
#include "core/school_context/selected_school/selected_school_provider.h"
#include "core/theme/app_tokens.h"
#include "core/theme/app_fonts.h"
#include "core/ui/ui_scale.h"
#include "core/ui/window_resize_watcher.h"
#include "kit/provider.h"
#include "kit/router.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/brand_text.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace {

constexpr QRgb kCardFill = AppColors::infoFill;
constexpr QRgb kAvatarFill = AppColors::infoFillStrong;
constexpr int kGapBelow = 16;
constexpr int kSchoolBannerRadius = 12;

// Paints the rounded background as a child of its own, so that it can be hidden with all its
// content while the banner itself stays visible.
class BannerCard : public QWidget {
 public:
  explicit BannerCard(QWidget* parent) : QWidget(parent) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgba(kCardFill));
    p.drawRoundedRect(QRectF(rect()), kSchoolBannerRadius, kSchoolBannerRadius);
  }
};

// The list row's leading circle with the school icon.
class SchoolIconCircle : public QWidget {
 public:
  explicit SchoolIconCircle(QWidget* parent) : QWidget(parent) {}
  QSize sizeHint() const override {
    // Adds 8 pixels on each side of the icon: an icon size of 24 gives a circle of 40.
    const int d = static_cast<int>(UiScale::iconSize(this)) + 16;
    return {d, d};
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The shorter side sets the diameter and the rest is split evenly: in an area of 60 by 40 the
    // circle is 40 wide and starts at x = 10.
    const qreal d = qMin(width(), height());
    const QRectF circle((width() - d) / 2, (height() - d) / 2, d, d);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgba(kAvatarFill));
    p.drawEllipse(circle);
    AppIcons::school.paint(p, circle, UiScale::iconSize(this), AppColors::color(AppColors::primaryInk));
  }
};

}  // namespace

// The container is kept by reference and has to outlive the banner.
SelectedSchoolBanner::SelectedSchoolBanner(kit::ProviderContainer& container, QString returnLocation,
                                           QWidget* parent)
    : QWidget(parent), m_container(container), m_returnLocation(std::move(returnLocation)) {
  setObjectName(QStringLiteral("selectedSchoolBanner"));
  // The fixed vertical policy ties the height to the layout's size hint, so the banner shrinks to
  // nothing once the card is hidden and the bottom margin is 0.
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  m_card = new BannerCard(this);
  m_card->setObjectName(QStringLiteral("selectedSchoolCard"));
  outer->addWidget(m_card);

  auto* row = new QHBoxLayout(m_card);
  row->setContentsMargins(16, 10, 8, 10);
  row->setSpacing(16);
  row->addWidget(new SchoolIconCircle(m_card), 0, Qt::AlignVCenter);

  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  // Both labels start empty and get their text from _refresh.
  m_name = new BrandText(
      QString(),
      [](const QWidget* w) {
        return AppFonts::font(w, AppTypeRole{16, 700});
      },
      AppColors::color(AppColors::onSurface), 2, 0, m_card);
  m_detail = new BrandText(
      QString(),
      [](const QWidget* w) {
        return AppFonts::font(w, AppTypeRole{12, 400});
      },
      AppColors::color(AppColors::secondaryText), 2, 0, m_card);
  texts->addWidget(m_name);
  texts->addWidget(m_detail);
  row->addLayout(texts, 1);

  m_change = new AppTextButton(
      BiText(QStringLiteral("Change School"), QStringLiteral("स्कूल बदलें")), [this] { _changeSchool(); },
      {.icon = AppIcons::swapHoriz}, m_card);
  m_change->setObjectName(QStringLiteral("changeSchoolButton"));
  row->addWidget(m_change, 0, Qt::AlignVCenter);

  m_container.listen(selectedSchoolProvider, this, [this] { _refresh(); });
  WindowResizeWatcher::relayoutOnResize(this);
  // Shows the present state at once, without waiting for the next change. It has to come after the
  // card, labels and layout have been made, since _refresh uses them all.
  _refresh();
}

// The UDISE code takes precedence; the school code appears only when that one is empty.
QString SelectedSchoolBanner::detailLine(const School& school) {
  const QString bullet = QStringLiteral(" • ");
  return school.udiseCode.isEmpty() ? school.district + bullet + school.schoolCode
                                    : school.district + bullet + QStringLiteral("UDISE: ") + school.udiseCode;
}

void SelectedSchoolBanner::_refresh() {
  // Clearing first means that a loading or failed state leaves no earlier school behind.
  m_school.reset();
  const auto& value = m_container.read(selectedSchoolProvider).state();
  // There are two levels to test: the state may have no value yet, and a loaded value may itself
  // be an empty optional when nothing is chosen. The school is copied, so the banner does not
  // depend on the provider's state afterwards.
  if (value.hasValue() && value.value()->has_value()) m_school = **value.value();
  // Without a school the labels keep their old texts, which stay unseen because the card is hidden
  // below.
  if (m_school) {
    m_name->setText(m_school->name);
    m_detail->setText(detailLine(*m_school));
  }
  // Never hidden itself (a parentless widget shown again would become a window): the card goes and
  // the gap below it with it.
  m_card->setVisible(m_school.has_value());
  layout()->setContentsMargins(0, 0, 0, m_school ? kGapBelow : 0);
}

void SelectedSchoolBanner::_changeSchool() {
  // Outside a router the button does nothing.
  if (kit::AppRouter* router = kit::AppRouter::of(this)) {
    router->go(SchoolContextGuard::schoolSelectRedirect(m_returnLocation));
  }
}
