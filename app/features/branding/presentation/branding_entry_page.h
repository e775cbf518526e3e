#pragma once

#include "core/l10n/bi_text.h"

#include <QString>
#include <QWidget>

#include <optional>

namespace kit {
class ProviderContainer;
}

class BrandingAssetsPage;
class QStackedLayout;

// Whose branding "/branding" edits: an NGO administrator's own NGO when the account names one, else
// the chosen school; without either, a note to choose a school first. Chooses again whenever the user
// or the chosen school changes.
class BrandingEntryPage : public QWidget {
  Q_OBJECT
 public:
  explicit BrandingEntryPage(kit::ProviderContainer& container, QWidget* parent = nullptr);

  // The branding page shown, or null while the note shows.
  BrandingAssetsPage* assetsPage() const;

 private:
  void _choose();

  kit::ProviderContainer& m_container;
  QStackedLayout* m_views = nullptr;
  QWidget* m_selectFirst = nullptr;
  BrandingAssetsPage* m_assets = nullptr;
};
