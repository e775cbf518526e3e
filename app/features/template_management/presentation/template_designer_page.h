#pragma once

#include "features/template_management/domain/document_template.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

namespace kit {
class ProviderContainer;
struct RouterState;
}  // namespace kit

class AppButton;
class AppText;
class IconButton;
class QSlider;
class SelectBox;
class TemplateCanvas;
class TextField;
class BusyBarAction;

// Lays out one template on a canvas of its kind's proportions: fields added from seven tools, moved
// by dragging and set in the panel, a background picked, the whole previewed and saved. All editing
// is on the page's own copy; nothing is stored until a save.
class TemplateDesignerPage : public QWidget {
  Q_OBJECT
 public:
  // What a tool adds.
  enum class Tool { text, photo, logo, signature, qr, barcode, watermark };

  // The route always carries a template: a navigation without one is sent to the templates list.
  static QWidget* fromRoute(kit::ProviderContainer& container, const kit::RouterState& state);
  TemplateDesignerPage(kit::ProviderContainer& container, DocumentTemplate tmpl, QWidget* parent = nullptr);

  const DocumentTemplate& working() const { return m_working; }
  std::optional<TemplateField> selected() const;
  bool isSaving() const { return m_saving; }
  TemplateCanvas* canvas() const { return m_canvas; }
  QWidget* properties() const { return m_properties; }
  BusyBarAction* saveAction() const { return m_saveAction; }

  void addField(Tool tool);
  void select(const QString& fieldId);
  // The selected field with the changes made; nothing without a selection.
  void updateField(const TemplateField::Changes& changes);
  void removeSelected();
  void openPreview();

  static QCoro::Task<> save(QPointer<TemplateDesignerPage> page);
  static QCoro::Task<> uploadBackground(QPointer<TemplateDesignerPage> page);

 private:
  void _build();
  QWidget* _buildProperties();
  void _setWorking(DocumentTemplate tmpl);
  void _syncProperties();
  void _setSaving(bool saving);
  static QCoro::Task<> _loadBackground(QPointer<TemplateDesignerPage> page, QString url);

  kit::ProviderContainer& m_container;
  DocumentTemplate m_working;
  QString m_selectedId;
  bool m_saving = false;

  TextField* m_name = nullptr;
  TemplateCanvas* m_canvas = nullptr;
  QWidget* m_properties = nullptr;
  SelectBox* m_tag = nullptr;
  SelectBox* m_colour = nullptr;
  SelectBox* m_align = nullptr;
  QSlider* m_width = nullptr;
  QSlider* m_height = nullptr;
  QSlider* m_font = nullptr;
  QSlider* m_rotation = nullptr;
  AppText* m_widthLabel = nullptr;
  AppText* m_heightLabel = nullptr;
  AppText* m_fontLabel = nullptr;
  AppText* m_rotationLabel = nullptr;
  IconButton* m_bold = nullptr;
  IconButton* m_italic = nullptr;
  BusyBarAction* m_saveAction = nullptr;
  AppButton* m_saveButton = nullptr;
};
