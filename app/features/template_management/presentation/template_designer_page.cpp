/*
 * Runs the editor for one document template: a tool panel beside a canvas, with save, preview and
 * background upload. m_working holds the edited template and m_selectedId the chosen field. Edits
 * from the canvas, the tools and the property controls copy m_working, change the copy and pass it
 * to _setWorking, which redraws the canvas and refills the controls, so the two views agree. The
 * page hands the template to the store only in save. Saving, uploading and loading are static
 * coroutines holding a QPointer, because the page can be destroyed while they wait; they check it
 * after a wait before touching the page.
 */
#include "features/template_management/presentation/template_designer_page.h"

#include "core/auth/session/auth_session_notifier.h"
#include "core/navigation/app_bar_actions.h"
#include "core/navigation/app_page_scaffold.h"
#include "core/school_context/data/record_images.h"
#include "core/school_context/data/school_logo_service.h"
#include "core/storage/firebase_storage_service.h"
#include "core/theme/app_icon.h"
#include "core/theme/app_tokens.h"
#include "features/template_management/data/template_firestore_service.h"
#include "features/template_management/data/template_storage_service.h"
#include "features/template_management/domain/template_tag_resolver.h"
#include "features/template_management/presentation/busy_bar_action.h"
#include "features/template_management/presentation/document_preview_page.h"
#include "features/template_management/presentation/template_canvas.h"
#include "features/template_management/presentation/template_management_look.h"
#include "kit/async.h"
#include "kit/router.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/app_divider.h"
#include "shared/widgets/app_snack_bar.h"
#include "shared/widgets/app_text.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/select_box.h"
#include "shared/widgets/text_field.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QScrollArea>
#include <QSlider>
#include <QUuid>
#include <QVBoxLayout>

#include <cmath>
#include <exception>

namespace {

const QString kDesignerTag = QStringLiteral("TemplateDesignerPage");

// Slider positions per unit of the value: fine enough that the sliders move without steps.
constexpr int kFractionScale = 1000;
// A rotation of 45.5 degrees is slider position 455, and a font size of 12.5 is position 125.
constexpr int kDegreeScale = 10;
constexpr int kPointScale = 10;

struct ToolRow {
  TemplateDesignerPage::Tool tool;
  const char* label;
  TemplateFieldKind kind;
};
// One row serves twice: _build makes a button from it, and addField looks up the field kind by the
// tool. A tool missing here would get no button and leave the kind at its default.
constexpr ToolRow kTools[] = {
    {TemplateDesignerPage::Tool::text, "Text", TemplateFieldKind::text},
    {TemplateDesignerPage::Tool::photo, "Photo", TemplateFieldKind::image},
    {TemplateDesignerPage::Tool::logo, "Logo", TemplateFieldKind::logo},
    {TemplateDesignerPage::Tool::signature, "Signature", TemplateFieldKind::signature},
    {TemplateDesignerPage::Tool::qr, "QR", TemplateFieldKind::qrCode},
    {TemplateDesignerPage::Tool::barcode, "Barcode", TemplateFieldKind::barcode},
    {TemplateDesignerPage::Tool::watermark, "Watermark", TemplateFieldKind::watermark},
};

QString percent(double fraction) {
  return QString::number(std::lround(fraction * 100));
}

QSlider* slider(int from, int to, const QString& name) {
  auto* s = new QSlider(Qt::Horizontal);
  s->setRange(from, to);
  s->setObjectName(name);
  return s;
}

QList<SelectOption> colourChoices() {
  QList<SelectOption> colours;
  for (const TemplateTextColour& colour : kTemplateTextColours)
    colours << SelectOption{QString::fromLatin1(colour.hex), BiText(QString::fromLatin1(colour.name))};
  return colours;
}

QList<SelectOption> alignChoices() {
  return {{QStringLiteral("left"), BiText(QStringLiteral("Left"))},
          {QStringLiteral("center"), BiText(QStringLiteral("Center"))},
          {QStringLiteral("right"), BiText(QStringLiteral("Right"))}};
}

}  // namespace

QWidget* TemplateDesignerPage::fromRoute(kit::ProviderContainer& container, const kit::RouterState& state) {
  // The router's redirect hook sends a navigation without a template elsewhere before this is asked.
  DocumentTemplate tmpl;
  // The type is compared first, so an extra of another type, or none, opens the designer on a
  // default template instead of a converted value.
  if (state.extra.metaType() == QMetaType::fromType<DocumentTemplate>()) tmpl = state.extra.value<DocumentTemplate>();
  return new TemplateDesignerPage(container, std::move(tmpl));
}

TemplateDesignerPage::TemplateDesignerPage(kit::ProviderContainer& container, DocumentTemplate tmpl,
                                           QWidget* parent)
    : QWidget(parent), m_container(container), m_working(std::move(tmpl)) {
  setObjectName(QStringLiteral("templateDesignerPage"));
  _build();
}

// Gives a copy of the field, so a caller changes nothing until it passes the change to
// updateField. None comes back when no field has the selected id, as after a removal.
std::optional<TemplateField> TemplateDesignerPage::selected() const {
  for (const TemplateField& field : m_working.fields)
    if (field.id == m_selectedId) return field;
  return std::nullopt;
}

void TemplateDesignerPage::_build() {
  // Callbacks that start a coroutine capture this guarded pointer and pass it on, since the
  // coroutine may outlive the page.
  QPointer<TemplateDesignerPage> self(this);
  m_saveAction = new BusyBarAction(
      AppIcons::save, [self] { kit::detached(save(self), kDesignerTag); },
      BiText(QStringLiteral("Save"), QStringLiteral("सहेजें")), QStringLiteral("designerSaveAction"));
  auto* background = AppBarActions::icon(
      AppIcons::image, [self] { kit::detached(uploadBackground(self), kDesignerTag); },
      BiText(QStringLiteral("Background"), QStringLiteral("पृष्ठभूमि")));
  background->setObjectName(QStringLiteral("designerBackground"));

  // The tool panel: name, the seven tools, then the selected field's properties.
  auto* panelBody = new QWidget;
  auto* panel = new QVBoxLayout(panelBody);
  panel->setContentsMargins(AppSpace::s, AppSpace::s, AppSpace::s, AppSpace::s);
  panel->setSpacing(AppSpace::xs);
  m_name = new TextField({.label = BiText(QStringLiteral("Name"), QStringLiteral("नाम")),
                          .role = AppType::body,
                          .name = QStringLiteral("designerName")});
  m_name->setObjectName(QStringLiteral("designerName"));
  m_name->setText(m_working.name);
  panel->addWidget(m_name);
  panel->addWidget(new AppText(BiText(QStringLiteral("Add field"), QStringLiteral("फ़ील्ड जोड़ें")),
                               {.role = AppType::label, .name = QStringLiteral("designerAddHeading")}));
  for (const ToolRow& row : kTools) {
    const Tool tool = row.tool;
    auto* button = new AppButton(BiText(QString::fromLatin1(row.label)), [this, tool] { addField(tool); },
                                 {.fullWidth = true, .height = 36, .variant = AppButtonVariant::text});
    button->setObjectName(QStringLiteral("designerTool") + QString::fromLatin1(row.label));
    panel->addWidget(button);
  }
  // This must run before the minimum widths are set below, because it creates m_tag, m_colour and
  // m_align.
  m_properties = _buildProperties();
  panel->addWidget(m_properties);
  // The panel keeps its width: fields and drop-downs narrow to it (eliding) rather than widening it
  // past its edge, at the smart board's larger type too.
  for (QWidget* field : std::initializer_list<QWidget*>{m_name, m_tag, m_colour, m_align}) field->setMinimumWidth(1);
  panel->addStretch(1);
  auto* scroll = new QScrollArea;
  scroll->setObjectName(QStringLiteral("designerToolPanel"));
  scroll->setWidget(panelBody);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setFixedWidth(220);

  // The canvas only reports gestures. A tap selects, and a move is written into a copy of the
  // template that returns to the canvas through _setWorking.
  m_canvas = new TemplateCanvas({.tapped = [this](const QString& id) { select(id); },
                                 .moved =
                                     [this](const QString& id, double x, double y) {
                                       DocumentTemplate next = m_working;
                                       // The id may refer into the canvas's own field list, which
                                       // _setWorking replaces, so it is used up before that call.
                                       for (TemplateField& field : next.fields)
                                         if (field.id == id) field = field.copyWith({.x = x, .y = y});
                                       _setWorking(std::move(next));
                                     }});

  auto* body = new QWidget;
  auto* row = new QHBoxLayout(body);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  row->addWidget(scroll);
  auto* divider = new AppDivider;
  divider->setFixedWidth(1);
  row->addWidget(divider);
  row->addWidget(m_canvas, 1);

  auto* bottom = new QWidget;
  bottom->setObjectName(QStringLiteral("designerBottomBar"));
  auto* buttons = new QHBoxLayout(bottom);
  buttons->setContentsMargins(AppSpace::m, AppSpace::s, AppSpace::m, AppSpace::s);
  buttons->setSpacing(AppSpace::m);
  m_saveButton = new AppButton(BiText(QStringLiteral("Save"), QStringLiteral("सहेजें")),
                               [self] { kit::detached(save(self), kDesignerTag); },
                               {.fullWidth = true, .icon = AppIcons::save, .variant = AppButtonVariant::outlined});
  m_saveButton->setObjectName(QStringLiteral("designerSave"));
  auto* preview = new AppButton(BiText(QStringLiteral("Preview"), QStringLiteral("पूर्वावलोकन")),
                                [this] { openPreview(); }, {.fullWidth = true, .icon = AppIcons::preview});
  preview->setObjectName(QStringLiteral("designerPreview"));
  buttons->addWidget(m_saveButton, 1);
  buttons->addWidget(preview, 1);

  const QString label = DocumentTemplateTypeX::label(m_working.type);
  AppPageScaffold::fill(this, m_container,
                        BiText(QStringLiteral("Designer"), QStringLiteral("डिज़ाइनर — ") + label), body,
                        {.actions = {m_saveAction, background}, .bottomNavigationBar = bottom});
  // The canvas and the controls both exist by now, so this first pass can fill the canvas and,
  // with nothing selected yet, hide the properties.
  _setWorking(m_working);
  if (m_working.backgroundUrl) kit::detached(_loadBackground(self, *m_working.backgroundUrl), kDesignerTag);
}

QWidget* TemplateDesignerPage::_buildProperties() {
  auto* box = new QWidget;
  box->setObjectName(QStringLiteral("designerProperties"));
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(AppSpace::xs);
  column->addWidget(new AppDivider);
  column->addWidget(new AppText(BiText(QStringLiteral("Selected"), QStringLiteral("चयनित")),
                                {.role = AppType::label, .name = QStringLiteral("designerSelectedHeading")}));

  m_tag = new SelectBox({.label = BiText(QStringLiteral("Tag")),
                         .name = QStringLiteral("designerTag"),
                         .onChanged = [this](const QString& tag) { updateField({.mergeTag = tag}); }});
  m_tag->setObjectName(QStringLiteral("designerTag"));
  column->addWidget(m_tag);

  m_colour = new SelectBox({.label = BiText(QStringLiteral("Color")),
                            .name = QStringLiteral("designerColour"),
                            .onChanged =
                                [this](const QString& hex) {
                                  if (const auto field = selected()) {
                                    // updateField replaces the style as a whole, so the change
                                    // starts from the field's current style; a fresh one would
                                    // lose its size, weight and alignment.
                                    TemplateFieldStyle style = field->style;
                                    style.colorHex = hex;
                                    updateField({.style = style});
                                  }
                                }});
  m_colour->setChoices(colourChoices());
  m_colour->setObjectName(QStringLiteral("designerColour"));
  column->addWidget(m_colour);

  // Fills the member pointers passed by reference, and leaves the label empty for _syncProperties
  // to write. valueChanged fires for changes made by code as well as by hand, which is why
  // _syncProperties blocks it.
  auto addSlider = [&](AppText*& label, QSlider*& s, int from, int to, const QString& name,
                       std::function<void(int)> moved) {
    label = new AppText({}, {.role = AppType::caption, .name = name + QStringLiteral("Label")});
    s = slider(from, to, name);
    connect(s, &QSlider::valueChanged, this, std::move(moved));
    column->addWidget(label);
    column->addWidget(s);
  };
  // Positions 50 to 950 stand for 0.05 to 0.95 of the page's width; the height below may go down
  // to 0.03.
  addSlider(m_widthLabel, m_width, 50, 950, QStringLiteral("designerWidth"),
            [this](int v) { updateField({.width = double(v) / kFractionScale}); });
  addSlider(m_heightLabel, m_height, 30, 950, QStringLiteral("designerHeight"),
            [this](int v) { updateField({.height = double(v) / kFractionScale}); });
  addSlider(m_fontLabel, m_font, 6 * kPointScale, 36 * kPointScale, QStringLiteral("designerFont"), [this](int v) {
    if (const auto field = selected()) {
      TemplateFieldStyle style = field->style;
      style.fontSize = double(v) / kPointScale;
      updateField({.style = style});
    }
  });

  auto* toggles = new QHBoxLayout;
  // Takes a pointer to the style's member, so one function serves bold and italic. It negates the
  // value in the template, not the button's look, which _syncProperties then sets from the
  // template.
  auto flip = [this](bool TemplateFieldStyle::*member) {
    if (const auto field = selected()) {
      TemplateFieldStyle style = field->style;
      style.*member = !(style.*member);
      updateField({.style = style});
    }
  };
  m_bold = new IconButton(AppIcons::formatBold, BiText(QStringLiteral("Bold")),
                          [flip] { flip(&TemplateFieldStyle::bold); }, {.name = QStringLiteral("designerBold")});
  m_italic = new IconButton(AppIcons::formatItalic, BiText(QStringLiteral("Italic")),
                            [flip] { flip(&TemplateFieldStyle::italic); },
                            {.name = QStringLiteral("designerItalic")});
  toggles->addWidget(m_bold);
  toggles->addWidget(m_italic);
  toggles->addStretch(1);
  column->addLayout(toggles);

  m_align = new SelectBox({.label = BiText(QStringLiteral("Align")),
                           .name = QStringLiteral("designerAlign"),
                           .onChanged =
                               [this](const QString& alignment) {
                                 if (const auto field = selected()) {
                                   TemplateFieldStyle style = field->style;
                                   style.alignment = alignment;
                                   updateField({.style = style});
                                 }
                               }});
  m_align->setChoices(alignChoices());
  m_align->setObjectName(QStringLiteral("designerAlign"));
  column->addWidget(m_align);
  addSlider(m_rotationLabel, m_rotation, -180 * kDegreeScale, 180 * kDegreeScale, QStringLiteral("designerRotation"),
            [this](int v) { updateField({.rotation = double(v) / kDegreeScale}); });

  auto* remove = new AppButton(BiText(QStringLiteral("Remove"), QStringLiteral("हटाएं")),
                               [this] { removeSelected(); },
                               {.fullWidth = true, .icon = AppIcons::deleteIcon, .tone = ButtonTone::danger});
  remove->setObjectName(QStringLiteral("designerRemove"));
  column->addWidget(remove);
  return box;
}

// Replaces the template and refreshes both views of it. The parameter is taken by value, so select
// can pass m_working itself and the move still works on a copy. A changed selection must be in
// m_selectedId before the call, since both views read it here.
void TemplateDesignerPage::_setWorking(DocumentTemplate tmpl) {
  m_working = std::move(tmpl);
  m_canvas->setTemplate(m_working, m_selectedId);
  _syncProperties();
}

void TemplateDesignerPage::_syncProperties() {
  const std::optional<TemplateField> field = selected();
  m_properties->setVisible(field.has_value());
  if (!field) return;
  // setValue would otherwise fire valueChanged and run updateField, which comes back here, and
  // would write the slider's value over the field's: a height of 0.98 shows at 950 and would be
  // stored as 0.95. The blockers end with the function.
  const QSignalBlocker blockWidth(m_width), blockHeight(m_height), blockFont(m_font), blockRotation(m_rotation);
  // Only text fields choose their tag; addField gives photo, QR and barcode fields a fixed one.
  m_tag->setVisible(field->kind == TemplateFieldKind::text);
  if (field->kind == TemplateFieldKind::text) {
    QList<SelectOption> tags;
    for (const QString& tag : TemplateTagResolver::tagsForType(m_working.type)) tags << SelectOption{tag, BiText(tag)};
    m_tag->setChoices(tags, field->mergeTag);
  }
  m_colour->setChoices(colourChoices(), field->style.colorHex.toUpper());
  m_align->setChoices(alignChoices(), field->style.alignment);
  // A value outside a slider's range shows at its end and stays until the slider is moved.
  m_width->setValue(std::lround(field->width * kFractionScale));
  m_height->setValue(std::lround(field->height * kFractionScale));
  m_font->setValue(std::lround(field->style.fontSize * kPointScale));
  m_rotation->setValue(std::lround(field->rotation * kDegreeScale));
  // The labels are made from the field, not the slider, so a width of 0.98 reads 98% while the
  // slider stands at 950.
  m_widthLabel->setText(BiText(QStringLiteral("Width ") + percent(field->width) + QStringLiteral("%")));
  m_heightLabel->setText(BiText(QStringLiteral("Height ") + percent(field->height) + QStringLiteral("%")));
  m_fontLabel->setText(BiText(QStringLiteral("Font ") + QString::number(std::lround(field->style.fontSize))));
  m_rotationLabel->setText(
      BiText(QStringLiteral("Rotate ") + QString::number(std::lround(field->rotation)) + QStringLiteral("°")));
  m_bold->setSelected(field->style.bold);
  m_italic->setSelected(field->style.italic);
}

// Creates a field for the tool with its default content, size and place, appends it, which puts it
// on top of the others on the canvas, and selects it. The kind comes from kTools, the content from
// the switch.
void TemplateDesignerPage::addField(Tool tool) {
  TemplateField field;
  // The id is what selection, dragging and removal find a field by, so it must be unique within
  // the template; a new UUID gives that.
  field.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
  for (const ToolRow& row : kTools)
    if (row.tool == tool) field.kind = row.kind;
  switch (tool) {
    case Tool::text: {
      const QStringList tags = TemplateTagResolver::tagsForType(m_working.type);
      // When the type has no tags the field stays without one, and the canvas shows the name of
      // its kind.
      if (!tags.isEmpty()) field.mergeTag = tags.front();
      break;
    }
    case Tool::photo:
      field.mergeTag = QStringLiteral("{{photo}}");
      break;
    case Tool::logo:
      field.assetKey = QStringLiteral("school_logo");
      break;
    case Tool::signature:
      field.assetKey = QStringLiteral("principal_signature");
      break;
    case Tool::qr:
      field.mergeTag = QStringLiteral("{{qr_code}}");
      break;
    case Tool::barcode:
      field.mergeTag = QStringLiteral("{{barcode}}");
      break;
    case Tool::watermark:
      field.assetKey = QStringLiteral("watermark");
      break;
  }
  const bool text = field.kind == TemplateFieldKind::text;
  field.x = 0.1;
  field.width = text ? 0.4 : 0.15;
  field.height = text ? 0.06 : 0.2;
  field.rotation = 0;
  field.style = TemplateFieldStyle{};
  // Each field already present moves the new one down by 0.05, so that fields added in a row do
  // not cover each other fully, and the minimum keeps it on the page. A text field added to 3
  // others starts at 0.25; added to 17 it would start at 0.95 and is held at 0.94.
  field.y = std::min(0.1 + 0.05 * m_working.fields.size(), 1 - field.height);
  DocumentTemplate next = m_working;
  next.fields.append(field);
  // Set before _setWorking so that the new field is outlined and its properties open at once.
  m_selectedId = field.id;
  _setWorking(std::move(next));
}

void TemplateDesignerPage::select(const QString& fieldId) {
  m_selectedId = fieldId;
  _setWorking(m_working);
}

// Applies a change from the property controls to the selected field. Without a selected field
// nothing happens, not even a redraw.
void TemplateDesignerPage::updateField(const TemplateField::Changes& changes) {
  DocumentTemplate next = m_working;
  bool changed = false;
  for (TemplateField& field : next.fields) {
    if (field.id != m_selectedId) continue;
    field = field.copyWith(changes);
    changed = true;
  }
  if (changed) _setWorking(std::move(next));
}

void TemplateDesignerPage::removeSelected() {
  DocumentTemplate next = m_working;
  next.fields.removeIf([this](const TemplateField& field) { return field.id == m_selectedId; });
  // The selection is cleared only after the removal, which still compares with it, and before
  // _setWorking, which then hides the properties.
  m_selectedId.clear();
  _setWorking(std::move(next));
}

void TemplateDesignerPage::openPreview() {
  // The preview gets the template as it stands, including edits not yet saved, and no merge data.
  const DocumentPreviewArgs args{.tmpl = m_working, .mergeData = std::nullopt, .fileName = QStringLiteral("document.pdf")};
  if (kit::AppRouter* router = kit::AppRouter::of(this))
    router->push(QStringLiteral("/document_preview"), QVariant::fromValue(args));
}

// Marks the bar's action busy and takes the button's action away while a save runs, then gives it
// back. m_saving is the guard that save itself checks, so a second call ends at once whatever
// control it came from.
void TemplateDesignerPage::_setSaving(bool saving) {
  m_saving = saving;
  QPointer<TemplateDesignerPage> self(this);
  std::function<void()> run;
  if (!saving) run = [self] { kit::detached(save(self), kDesignerTag); };
  m_saveAction->setBusy(saving);
  m_saveButton->setAction(run);
}

QCoro::Task<> TemplateDesignerPage::save(QPointer<TemplateDesignerPage> page) {
  if (!page || page->m_saving) co_return;
  page->_setSaving(true);
  // The user and the template are read before the wait, so the store gets the state at the moment
  // of the tap; uid stays empty when nobody is signed in.
  const AuthSessionState& session = page->m_container.read(authSessionProvider).state();
  std::optional<QString> uid;
  if (session.user) uid = session.user->uid;
  DocumentTemplate tmpl = page->m_working;
  tmpl.name = page->m_name->text().trimmed();
  const bool setDefault = tmpl.isDefault;
  TemplateFirestoreService& store = page->m_container.read(templateFirestoreServiceProvider);
  std::optional<DocumentTemplate> stored;
  QString failure;
  try {
    stored = co_await store.saveTemplate(tmpl, setDefault, uid);
  } catch (...) {
    // The failure is kept as text and shown after the page check, since the page may be gone by
    // now.
    failure = kit::describeException(std::current_exception());
  }
  if (!page) co_return;
  // The controls are freed before the result is looked at, so a failed save can be tried again.
  page->_setSaving(false);
  if (!stored) {
    AppSnackBar::show(page, ::tr(QStringLiteral("Save failed: ") + failure, QStringLiteral("सेव विफल: ") + failure),
                      {.background = AppColors::color(AppColors::danger)});
    co_return;
  }
  page->_setWorking(*stored);
  AppSnackBar::show(page, ::tr(QStringLiteral("Saved"), QStringLiteral("सहेजा गया")));
}

QCoro::Task<> TemplateDesignerPage::uploadBackground(QPointer<TemplateDesignerPage> page) {
  if (!page) co_return;
  FirebaseStorageService& storage = page->m_container.read(firebaseStorageServiceProvider);
  TemplateStorageService& templates = page->m_container.read(templateStorageServiceProvider);
  // Copied before the waits, so the upload call needs nothing from the page.
  const QString schoolId = page->m_working.schoolId;
  const QString templateId = page->m_working.id;
  std::optional<QString> url;
  QString failure;
  try {
    const std::optional<QByteArray> bytes = co_await storage.pickImageBytes();
    // No bytes means no picture came back from the picker, which ends the action without a
    // message.
    if (!bytes) co_return;
    if (!page) co_return;
    url = co_await templates.uploadTemplateBackground(*bytes, schoolId, templateId);
  } catch (...) {
    failure = kit::describeException(std::current_exception());
  }
  if (!page) co_return;
  if (!url) {
    AppSnackBar::show(page,
                      ::tr(QStringLiteral("Upload failed: ") + failure, QStringLiteral("अपलोड विफल: ") + failure),
                      {.background = AppColors::color(AppColors::danger)});
    co_return;
  }
  // The copy is taken after the upload, so edits made while it ran are kept.
  DocumentTemplate next = page->m_working;
  next.backgroundUrl = url;
  page->_setWorking(std::move(next));
  kit::detached(_loadBackground(page, *url), kDesignerTag);
}

// The url is taken by value: it lives in the coroutine's frame, while a reference to m_working's
// string could be dead after the first wait. The result is an image on the canvas, or none when
// the fetch or the decoding fails.
QCoro::Task<> TemplateDesignerPage::_loadBackground(QPointer<TemplateDesignerPage> page, QString url) {
  if (!page) co_return;
  const SchoolLogoService& fetcher = page->m_container.read(schoolLogoServiceProvider);
  const ImageFetchOptions options = page->m_container.read(recordImageFetchOptionsProvider);
  std::optional<QByteArray> bytes;
  try {
    bytes = co_await fetcher.fetch(QUrl(url), options);
  } catch (...) {
    // A failed fetch counts as no picture and is not reported.
    bytes.reset();
  }
  // A slow fetch may end after another background has been chosen; its url then differs from the
  // template's and the picture is dropped.
  if (!page || page->m_working.backgroundUrl != url) co_return;
  std::optional<QImage> image;
  if (bytes) {
    QImage decoded;
    // An image that cannot be read leaves the canvas grey.
    if (decoded.loadFromData(*bytes)) image = decoded;
  }
  page->m_canvas->setBackground(image);
}
