#pragma once

#include "core/l10n/bi_text.h"
#include "core/routing/presentation/screen_target.h"
#include "core/theme/app_icon.h"
#include "features/template_management/domain/document_template_type.h"

#include <QList>
#include <QWidget>

#include <optional>

namespace kit {
class ProviderContainer;
}

class AppText;

// One tile of the hub: the page it opens and, for template management, the kind it opens filtered to.
struct HubTile {
  AppIcon icon;
  BiText text;
  ScreenTarget target;
  std::optional<DocumentTemplateType> kind = std::nullopt;
};

struct HubSection {
  BiText heading;
  QList<HubTile> tiles;
};

// The menu of the document kinds and tools: four sections of tiles, each opening another page on top.
// An NGO administrator also reads that NGO templates serve every linked school.
class CertificatesTemplatesHubPage : public QWidget {
  Q_OBJECT
 public:
  explicit CertificatesTemplatesHubPage(kit::ProviderContainer& container, QWidget* parent = nullptr);

  static const QList<HubSection>& sections();
  // Pushes the tile's page, with its kind as the navigation's extra.
  void open(const HubTile& tile);
  bool showsNgoNote() const;

 private:
  void _showNote();

  kit::ProviderContainer& m_container;
  AppText* m_ngoNote = nullptr;
};
