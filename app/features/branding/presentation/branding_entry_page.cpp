/*
 * Decides whose branding is edited and shows either that owner's page or a note to choose a
 * school. Both views are built on first need and then kept in one stacked layout. Every change of
 * the user or the school runs _choose again, which works out the owner's path and switches the
 * view.
 */
#include "features/branding/presentation/branding_entry_page.h"

#include "core/auth/session/auth_session_notifier.h"
#include "core/navigation/app_page_scaffold.h"
#include "core/school_context/selected_school/selected_school_provider.h"
#include "features/branding/presentation/branding_assets_page.h"
#include "kit/provider.h"
#include "shared/widgets/page_column.h"
#include "shared/widgets/page_message.h"

#include <QStackedLayout>

BrandingEntryPage::BrandingEntryPage(kit::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container) {
  setObjectName(QStringLiteral("brandingEntryPage"));
  m_views = new QStackedLayout(this);
  m_views->setContentsMargins(0, 0, 0, 0);
  m_container.listen(currentUserProvider, this, [this] { _choose(); });
  m_container.listen(effectiveSchoolIdProvider, this, [this] { _choose(); });
  _choose();
}

BrandingAssetsPage* BrandingEntryPage::assetsPage() const {
  // The assets page stays alive behind the note, so a non-null pointer alone does not mean that it
  // is showing.
  return m_assets && m_views->currentWidget() == m_assets ? m_assets : nullptr;
}

void BrandingEntryPage::_choose() {
  const AppUser user = m_container.read(currentUserProvider);
  const std::optional<QString> school = m_container.read(effectiveSchoolIdProvider);
  QString ownerPath;
  BiText title;
  // An NGO administrator without an NGO id falls through to the school. An id "n1" gives the path
  // "ngos/n1".
  if (user.role == UserRole::ngoAdmin && user.ngoId && !user.ngoId->isEmpty()) {
    ownerPath = QStringLiteral("ngos/") + *user.ngoId;
    title = BiText(QStringLiteral("NGO Branding"), QStringLiteral("टेम्पलेट"));
  } else if (school && !school->isEmpty()) {
    ownerPath = QStringLiteral("schools/") + *school;
    title = BiText(QStringLiteral("School Branding"), QStringLiteral("टेम्पलेट"));
  }
  if (ownerPath.isEmpty()) {
    if (!m_selectFirst) {
      m_selectFirst = new QWidget;
      m_selectFirst->setObjectName(QStringLiteral("brandingSelectSchool"));
      auto* note = new PageMessage(BiText(QStringLiteral("Select a school first"), QStringLiteral("पहले स्कूल चुनें")));
      note->setObjectName(QStringLiteral("brandingSelectSchoolText"));
      auto* column = new PageColumn({.width = PageColumn::Width::card, .centreVertically = true});
      column->add(note);
      AppPageScaffold::fill(m_selectFirst, m_container, BiText(QStringLiteral("Branding & Templates")), column);
      m_views->addWidget(m_selectFirst);
    }
    m_views->setCurrentWidget(m_selectFirst);
    return;
  }
  // The one page is handed the new owner instead of being rebuilt, so its running uploads and
  // editor text survive the switch.
  if (!m_assets) {
    m_assets = new BrandingAssetsPage(m_container, ownerPath, title);
    m_views->addWidget(m_assets);
  } else {
    m_assets->setOwner(ownerPath, title);
  }
  m_views->setCurrentWidget(m_assets);
}
