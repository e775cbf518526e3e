#pragma once

#include "features/template_management/domain/document_template.h"
#include "features/template_management/domain/school_branding_assets.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

namespace kit {
class ProviderContainer;
struct RouterState;
}  // namespace kit

class AppButton;
class BusyBarAction;
class CircularProgress;
class QGridLayout;
class QStackedLayout;
class QTabBar;
class QVBoxLayout;

// The branding images a school's templates draw: one upload tile per image, in two columns on a wide
// window. One upload at a time.
class BrandingTab : public QWidget {
  Q_OBJECT
 public:
  // Tiles stand in two columns only when the tab is wider than this.
  static constexpr int kTwoColumnsAbove = 700;

  BrandingTab(kit::ProviderContainer& container, QString schoolId, QWidget* parent = nullptr);

  bool isBusy() const { return m_busy; }
  const std::optional<SchoolBrandingAssets>& branding() const { return m_branding; }
  // Lets the user pick an image for the asset key and stores it as the school's image of that key.
  static QCoro::Task<> upload(QPointer<BrandingTab> tab, QString assetKey);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void _render();
  void _setBusy(bool busy);
  QWidget* _tile(const BrandingAssetKey& asset);
  void _placeTiles();
  static QCoro::Task<> _loadPreview(QPointer<QWidget> box, kit::ProviderContainer* container, QString url);

  kit::ProviderContainer& m_container;
  const QString m_schoolId;
  std::optional<SchoolBrandingAssets> m_branding;
  bool m_busy = false;
  QStackedLayout* m_views = nullptr;
  QWidget* m_spinner = nullptr;
  QWidget* m_messageBox = nullptr;
  QWidget* m_listHolder = nullptr;
  QList<QGridLayout*> m_grids;
  QList<QList<QWidget*>> m_gridTiles;
  int m_columns = 0;
};

// The school office's workbench for document templates: the school's templates narrowed to one kind,
// new ones of any kind opened in the designer, a default per kind, the starters installed at once, the
// branding images, and the demo organisation's receipt preview and seed.
class TemplateManagementPage : public QWidget {
  Q_OBJECT
 public:
  // What a template card's menu offers.
  enum class MenuEntry { design, setDefault, remove };

  // The route's extra, a DocumentTemplateType or none, is the first kind filter.
  static QWidget* fromRoute(kit::ProviderContainer& container, const kit::RouterState& state);
  TemplateManagementPage(kit::ProviderContainer& container, std::optional<DocumentTemplateType> filter,
                         QWidget* parent = nullptr);

  std::optional<DocumentTemplateType> filter() const { return m_filter; }
  void setFilter(std::optional<DocumentTemplateType> filter);
  bool isBusy() const { return m_busy; }
  // The ids of the templates listed, in their order.
  QStringList shownTemplateIds() const;
  QString schoolId() const { return m_schoolId; }
  BrandingTab* brandingTab() const { return m_branding; }
  void showTab(int index);

  // Opens the stored template (or a new one) in the designer.
  void openDesigner(const DocumentTemplate& tmpl);
  // What a card's menu entry does for the listed template of that id; false for an id not listed.
  bool choose(const QString& templateId, MenuEntry entry);
  void previewDemoReceipt();

  static QCoro::Task<> create(QPointer<TemplateManagementPage> page);
  static QCoro::Task<> setDefault(QPointer<TemplateManagementPage> page, DocumentTemplate tmpl);
  static QCoro::Task<> remove(QPointer<TemplateManagementPage> page, DocumentTemplate tmpl);
  static QCoro::Task<> installStarters(QPointer<TemplateManagementPage> page);
  static QCoro::Task<> seedDemo(QPointer<TemplateManagementPage> page);

 private:
  void _refresh();
  void _buildWaiting(QWidget* frame);
  void _buildNoSchool(QWidget* frame);
  void _buildFull(QWidget* frame);
  QWidget* _templatesTab();
  QWidget* _demoCard();
  QWidget* _card(const DocumentTemplate& tmpl);
  void _showMenu(QWidget* anchor, const QString& templateId);
  void _renderList();
  void _setBusy(bool busy);
  void _showFailure(const QString& error);

  kit::ProviderContainer& m_container;
  std::optional<DocumentTemplateType> m_filter;
  bool m_busy = false;
  QString m_uid;
  QString m_schoolId;
  bool m_built = false;
  QList<DocumentTemplate> m_shown;

  QStackedLayout* m_frames = nullptr;
  QWidget* m_frame = nullptr;
  QTabBar* m_tabs = nullptr;
  BrandingTab* m_branding = nullptr;
  QWidget* m_fab = nullptr;
  BusyBarAction* m_install = nullptr;
  AppButton* m_seed = nullptr;
  CircularProgress* m_seedProgress = nullptr;
  QStackedLayout* m_listViews = nullptr;
  QWidget* m_listSpinner = nullptr;
  QWidget* m_listMessageBox = nullptr;
  QWidget* m_list = nullptr;
  QVBoxLayout* m_listColumn = nullptr;
};
