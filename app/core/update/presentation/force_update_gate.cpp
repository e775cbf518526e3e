/*
 * Keeps a stacked layout of at most two pages, the protected child and the update notice, and
 * decides which one shows. A change of the update provider runs the refresh, which builds the
 * notice when a mandatory offer appears and destroys it when that offer goes. The existence of the
 * notice is itself the forced state, so no separate flag has to be kept in step. The notice works
 * on its own copy of the offer.
 */
#include "core/update/presentation/force_update_gate.h"

#include "core/theme/app_icon.h"
#include "core/update/app_update_provider.h"
#include "core/update/update_download.h"
#include "kit/provider.h"
#include "shared/widgets/app_card.h"
#include "shared/widgets/app_icon_view.h"
#include "shared/widgets/app_text.h"
#include "shared/widgets/brand_backdrop.h"
#include "shared/widgets/common_primary_button.h"
#include "shared/widgets/page_column.h"

#include <QStackedLayout>

namespace {

// The full page that replaces every routed page while a mandatory update is offered.
class ForceUpdateScreen : public BrandBackdrop {
 public:
  // The offer is taken by value because the button's handler reads the address long after the
  // constructor, when the provider's value may have changed.
  ForceUpdateScreen(kit::ProviderContainer& container, UpdateInfo info, QWidget* parent)
      : BrandBackdrop(BackdropStyle::navy, nullptr, parent), m_container(container), m_info(std::move(info)) {
    setObjectName(QStringLiteral("ForceUpdateScreen"));
    auto* column =
        new PageColumn({.width = PageColumn::Width::narrow,
                        .spacing = 0,
                        .padding = QMargins(AppSpace::xxl, AppSpace::xxl, AppSpace::xxl, AppSpace::xxl),
                        .centreVertically = true,
                        .onDark = true,
                        .name = QStringLiteral("ForceUpdatePage")});
    layout()->addWidget(column);
    // Labels start empty and centred; some get their text further down, found again by object
    // name, so a name given here must match its lookup.
    const auto text = [](AppTypeRole role, QRgb color, const char* name) {
      return new AppText({}, {.role = role.textScaleOnly(),
                              .color = color,
                              .align = Qt::AlignCenter,
                              .name = QString::fromLatin1(name)});
    };
    column->add(new AppIconView(AppIcons::systemUpdate, {.size = 84, .color = AppColors::updateNotice}), 0,
                Qt::AlignHCenter);
    column->addSpacing(AppSpace::xl);
    column->add(text(AppType::headline.weighted(900), AppColors::onDark, "ForceUpdateTitle"));
    column->addSpacing(AppSpace::m);
    column->add(text(AppType::bodyLarge.weighted(400), AppColors::onDarkMuted, "ForceUpdateMessage"));
    // The box shows the notes as stored; notes of only blanks get none.
    if (!m_info.notes.trimmed().isEmpty()) {
      column->addSpacing(18);
      auto* notesBox = column->add(new AppCard({.elevation = AppCard::Elevation::flat,
                                                .fill = AppColors::onDarkPanel,
                                                .borderColor = AppColors::onDarkOutline,
                                                .padding = {14, 12, 14, 12},
                                                .name = QStringLiteral("ForceUpdateNotesBox")}));
      auto* notes =
          notesBox->add(text(AppType::label.weighted(400), AppColors::onDarkMuted, "ForceUpdateNotes"));
      notes->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
      notes->setText(m_info.notes);
    }
    column->addSpacing(AppSpace::xxl);
    column
        ->add(new CommonPrimaryButton(
            BiText("Download the update", "अपडेट डाउनलोड करें"),
            [this] { UpdateDownload::open(m_container, m_info.url); },
            {.fullWidth = true, .icon = AppIcons::download, .tone = ButtonTone::warning, .height = 52}))
        ->setObjectName(QStringLiteral("ForceUpdateDownload"));
    column->addSpacing(AppSpace::l);
    column->add(text(AppType::caption.weighted(400), AppColors::onDarkFaint, "ForceUpdateFooter"))
        ->setText(BiText("This version can no longer be used.", "यह पुराना वर्जन अब नहीं चलेगा।"));
    // findChild searches the tree below this screen, so it finds the labels only after they have
    // been added to the column.
    findChild<AppText*>(QStringLiteral("ForceUpdateTitle"))
        ->setText(BiText("A new version is required", "नया वर्जन ज़रूरी है"));
    findChild<AppText*>(QStringLiteral("ForceUpdateMessage"))
        ->setText(
            BiText(QStringLiteral("Lumora ") + m_info.version +
                       QStringLiteral(" is out. Please update to keep studying — it only takes a minute."),
                   QStringLiteral("Lumora ") + m_info.version +
                       QStringLiteral(" आ गया है। पढ़ाई जारी रखने के लिए अपडेट करें — एक मिनट लगेगा।")));
  }

 private:
  kit::ProviderContainer& m_container;
  UpdateInfo m_info;
};

}  // namespace

ForceUpdateGate::ForceUpdateGate(kit::ProviderContainer& container, QWidget* child, QWidget* parent)
    : QWidget(parent), m_container(container), m_stack(new QStackedLayout(this)) {
  setObjectName(QStringLiteral("ForceUpdateGate"));
  m_stack->setContentsMargins(0, 0, 0, 0);
  if (child) setChild(child);
  m_container.listen(appUpdateProvider, this, [this] { _refresh(); });
  // Takes up an offer that was already read when the gate is built, without waiting for a change.
  _refresh();
}

void ForceUpdateGate::setChild(QWidget* child) {
  // Setting the same page again must stop here; the code below would schedule it for deletion and
  // then put it back.
  if (child == m_child) return;
  if (m_child) {
    // removeWidget only takes the page out of the layout; deleteLater frees it from the event
    // loop, so a page may ask for its own replacement.
    m_stack->removeWidget(m_child);
    m_child->deleteLater();
  }
  m_child = child;
  if (!child) return;
  m_stack->insertWidget(0, child);
  // While the notice shows, the new page waits behind it; the refresh brings it forward when the
  // notice goes.
  if (!m_screen) m_stack->setCurrentWidget(child);
}

void ForceUpdateGate::_refresh() {
  const UpdateInfo* offer = offeredUpdate(m_container);
  const bool forced = offer && offer->mandatory;
  // Only the change between forced and not forced acts, so repeated notifications neither rebuild
  // the notice nor stack a second one.
  if (forced && !m_screen) {
    m_screen = new ForceUpdateScreen(m_container, *offer, this);
    m_stack->addWidget(m_screen);
    m_stack->setCurrentWidget(m_screen);
  } else if (!forced && m_screen) {
    m_stack->removeWidget(m_screen);
    // Deleting at once clears the QPointer, so isForced() is false on return; deleteLater would
    // leave the notice counted as showing until the event loop runs.
    delete m_screen.data();
    if (m_child) m_stack->setCurrentWidget(m_child);
  }
}
