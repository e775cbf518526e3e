/*
 * Shows a school's energy devices as a list built whole from m_devices, which is replaced by the
 * store's stream callback alone. Adding, editing and deleting write to the store and leave that
 * list as it is, so a change shows up when the stream delivers a later feed. The AI analysis runs
 * as a detached coroutine and hands its outcome to _setInsight(). Stream and analysis both end in
 * _render(), which empties m_rows and builds figures, insight card, classroom sums and device rows
 * anew. The coroutines hold page or dialog in a QPointer, since either may be gone when an awaited
 * call returns.
 */
#include "features/smart_campus/presentation/pages/energy_management_page.h"

#include "core/auth/session/auth_session_notifier.h"
#include "core/navigation/app_bar_actions.h"
#include "core/navigation/app_page_scaffold.h"
#include "core/school_context/selected_school/selected_school_provider.h"
#include "features/smart_campus/presentation/smart_campus_look.h"
#include "kit/async.h"
#include "kit/format.h"
#include "kit/provider.h"
#include "shared/widgets/app_card.h"
#include "shared/widgets/app_dialog.h"
#include "shared/widgets/app_divider.h"
#include "shared/widgets/app_icon_view.h"
#include "shared/widgets/common_primary_button.h"
#include "shared/widgets/page_column.h"
#include "shared/widgets/progress_line.h"
#include "shared/widgets/select_box.h"
#include "shared/widgets/tappable_card.h"
#include "shared/widgets/text_field.h"

#include <QDoubleValidator>
#include <QHBoxLayout>
#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include <exception>

namespace {

// The switch has no default case, so a compiler can report an enumerator added later without an
// icon; the return after it covers values outside the enum.
AppIcon energyTypeIcon(EnergyDeviceType type) {
  switch (type) {
    case EnergyDeviceType::smartBoard: return AppIcons::smartDisplay;
    case EnergyDeviceType::computer: return AppIcons::computer;
    case EnergyDeviceType::projector: return AppIcons::videoCamera;
    case EnergyDeviceType::lights: return AppIcons::lightbulb;
    case EnergyDeviceType::fans: return AppIcons::air;
    case EnergyDeviceType::airConditioner: return AppIcons::acUnit;
  }
  return AppIcons::lightbulb;
}

// The number's object name is derived from the card's: "dailyFigure" gives "dailyFigureValue".
QWidget* energyFigure(const BiText& label, double value, const QString& name) {
  auto* card = new AppCard({.elevation = AppCard::Elevation::flat, .name = name});
  card->add(new AppText(label, {.role = AppType::caption, .color = AppColors::secondaryText, .align = Qt::AlignCenter}));
  card->add(new AppText(BiText(kit::fixed(value, 1)),
                        {.role = AppType::headline, .align = Qt::AlignCenter, .name = name + QStringLiteral("Value")}));
  return card;
}

// Either side may be null and then takes no place in the row. The texts alone have a stretch
// factor, so they take the spare width and push the trailing widget to the far edge.
QHBoxLayout* energyLine(QWidget* lead, QWidget* texts, QWidget* trailing) {
  auto* row = new QHBoxLayout;
  row->setSpacing(AppSpace::m);
  if (lead) row->addWidget(lead, 0, Qt::AlignVCenter);
  row->addWidget(texts, 1);
  if (trailing) row->addWidget(trailing, 0, Qt::AlignVCenter);
  return row;
}

// Everything but the service is taken by value, so it lives in the coroutine frame while the call
// is awaited; the service must outlive the run. A thrown std::exception becomes the error text, so
// done() gets either an insight or an error.
QCoro::Task<> energyRunAnalysis(QPointer<EnergyManagementPage> page, EnergyAiService& service, QString schoolId,
                                std::function<void(std::optional<EnergyInsight>, std::optional<QString>)> done) {
  std::optional<EnergyInsight> insight;
  std::optional<QString> error;
  try {
    insight = co_await service.analyze(schoolId);
  } catch (const std::exception& e) {
    error = QString::fromUtf8(e.what());
  }
  // done() captures the page as a plain pointer, so this check has to come before the call: the
  // page may have been closed during the wait.
  if (!page) co_return;
  done(std::move(insight), std::move(error));
}

// The dialog is accepted only after the store call has returned. If that call throws, accept() is
// skipped and the typed values are still in the fields.
QCoro::Task<> energySave(QPointer<AppDialog> dialog, SmartCampusFirestoreService& store, EnergyDevice device,
                         bool isNew) {
  if (isNew) {
    co_await store.addEnergyDevice(device);
  } else {
    co_await store.updateEnergyDevice(device);
  }
  if (dialog) dialog->accept();
}

}  // namespace

double EnergyManagementPage::typedKwh(const QString& text) {
  bool ok = false;
  const double value = text.trimmed().toDouble(&ok);
  return ok ? value : 0.0;
}

EnergyManagementPage::EnergyManagementPage(kit::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container) {
  setObjectName(QStringLiteral("EnergyManagementPage"));
  const AppUser user = container.read(currentUserProvider);
  // The effective school wins over the user's own. It is read once here, and the stream, the
  // seeding, the analysis and the saves all use this value.
  m_schoolId = container.read(effectiveSchoolIdProvider).value_or(user.schoolId);

  auto* column = new PageColumn({.spacing = AppSpace::m, .name = QStringLiteral("energyColumn")});
  auto* rowsHost = new QWidget;
  m_rows = new QVBoxLayout(rowsHost);
  m_rows->setContentsMargins(0, 0, 0, AppSpace::xxxl * 2);  // room under the floating button
  m_rows->setSpacing(AppSpace::m);
  column->add(rowsHost);
  column->addStretch(1);

  auto* analysis = AppBarActions::icon(AppIcons::insights, [this] { analyze(); }, BiText("AI Analysis"));
  analysis->setObjectName(QStringLiteral("analysisAction"));
  auto* add = new CommonPrimaryButton(BiText("Add Device", "डिवाइस जोड़ें"), [this] { openDeviceDialog(); },
                                      {.icon = AppIcons::add});
  add->setObjectName(QStringLiteral("addDeviceButton"));
  AppPageScaffold::fill(this, container, BiText("Energy Management", "ऊर्जा प्रबंधन"), column,
                        {.actions = {analysis}, .floatingActionButton = add});

  SmartCampusFirestoreService& store = container.read(smartCampusFirestoreServiceProvider);
  m_stream = store.watchEnergyDevices(m_schoolId);
  m_subscription = m_stream.listen([this](const SmartCampusFeed<EnergyDevice>& feed) {
    // A failed feed empties the list instead of keeping the devices of the feed before it, so the
    // sums fall to 0 as well.
    m_devices = feed.error ? QList<EnergyDevice>() : feed.items;
    _render();
  });
  // Draws the page without waiting for a feed: with no devices yet, both figures are 0 and the two
  // section titles stand over empty lists.
  _render();
  // Seeding waits until control is back in the event loop, after the constructor and the
  // subscription are done. With the page as context object, the call is dropped if the page is
  // destroyed first.
  QTimer::singleShot(0, this, [&store, schoolId = m_schoolId] {
    store.startSeed(SmartCampusFirestoreService::SampleRows::energy, schoolId);
  });
}

void EnergyManagementPage::analyze() {
  const int run = ++m_runs;
  // The present insight and error are passed back in, so the earlier result stays readable under
  // the progress line while the new run works.
  _setInsight(m_insight, true, m_error);
  // The insight shown is the one that finished last; the busy flag clears when the last one started ends.
  kit::detached(energyRunAnalysis(QPointer<EnergyManagementPage>(this), m_container.read(energyAiServiceProvider),
                                  m_schoolId,
                                  [this, run](std::optional<EnergyInsight> insight, std::optional<QString> error) {
                                    _setInsight(std::move(insight), run != m_runs, std::move(error));
                                  }),
                QStringLiteral("EnergyManagementPage"));
}

// Insight and error are replaced together, so a failed run also drops the insight of the run
// before it, and a successful one clears the old error.
void EnergyManagementPage::_setInsight(std::optional<EnergyInsight> insight, bool busy, std::optional<QString> error) {
  m_insight = std::move(insight);
  m_error = std::move(error);
  m_busy = busy;
  _render();
}

// Nothing is removed from m_devices here; the row stays until a feed arrives without the device.
void EnergyManagementPage::deleteDevice(const QString& id) {
  m_container.read(smartCampusFirestoreServiceProvider).startDeleteEnergyDevice(m_schoolId, id);
}

// The device is copied out of m_devices, so a feed that arrives while the dialog is open changes
// neither the fields nor the record the edit starts from.
AppDialog* EnergyManagementPage::openDeviceDialog(const std::optional<QString>& id) {
  std::optional<EnergyDevice> existing;
  for (const EnergyDevice& d : m_devices) {
    if (id && d.id == *id) existing = d;
  }
  // An id that is no longer in the list, for example after a feed without it, opens nothing;
  // callers must expect a null result. No id at all means a new device.
  if (id && !existing) return nullptr;
  auto* content = new QWidget;
  auto* fields = new QVBoxLayout(content);
  fields->setContentsMargins(0, 0, 0, 0);
  fields->setSpacing(AppSpace::s);
  auto* name = new TextField({.label = BiText("Name", "नाम"), .name = QStringLiteral("deviceNameField")});
  auto* place = new TextField({.label = BiText("Location / Class", "स्थान / कक्षा"), .name = QStringLiteral("placeField")});
  auto* type = new SelectBox({.name = QStringLiteral("typeField")});
  QList<SelectOption> types;
  // Each option carries the type's name as its value; the save handler maps that name back to the
  // enum, so both must go through SmartCampusNames::of().
  for (EnergyDeviceType t : allEnergyDeviceTypes()) types << SelectOption{SmartCampusNames::of(t), BiText(energyDeviceTypeLabel(t))};
  type->setChoices(types, SmartCampusNames::of(existing ? existing->type : EnergyDeviceType::lights));
  auto* daily = new TextField({.label = BiText("Daily kWh", "दैनिक kWh"), .name = QStringLiteral("dailyField")});
  auto* monthly = new TextField({.label = BiText("Monthly kWh", "मासिक kWh"), .name = QStringLiteral("monthlyField")});
  for (TextField* f : {daily, monthly}) f->edit()->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  name->setText(existing ? existing->name : QString());
  place->setText(existing ? existing->classroomId : QString());
  daily->setText(existing ? kit::shortestDouble(existing->dailyKwh) : QStringLiteral("0"));
  monthly->setText(existing ? kit::shortestDouble(existing->monthlyKwh) : QStringLiteral("0"));
  for (QWidget* f : std::initializer_list<QWidget*>{name, place, type, daily, monthly}) fields->addWidget(f);

  AppDialog* dialog = AppDialog::open(
      this, {.title = existing ? BiText("Edit Device", "डिवाइस संपादित करें") : BiText("Add Device", "डिवाइस जोड़ें"),
             .content = content,
             .buttons = {{BiText("Cancel", "रद्द")},
                         {BiText("Save", "सेव"), DialogTone::primary, QStringLiteral("saveDevice"), false}},
             .name = QStringLiteral("energyDevice"),
             .minWidth = 420});
  QPointer<AppDialog> guard(dialog);
  SmartCampusFirestoreService& store = m_container.read(smartCampusFirestoreServiceProvider);
  const QString schoolId = m_schoolId;
  // The handler captures copies of the field pointers, the existing device and the school id, and
  // does not use the page. The dialog is the context object, so the connection ends with it,
  // before the field pointers could be used after their widgets are gone.
  connect(dialog, &AppDialog::answered, dialog, [=, &store](int index) {
    // The index follows the order of the buttons above: 0 is Cancel, 1 is Save. Reordering them
    // means changing this number.
    if (index != 1) return;
    const EnergyDeviceType chosen = [&] {
      for (EnergyDeviceType t : allEnergyDeviceTypes()) {
        if (type->value() == SmartCampusNames::of(t)) return t;
      }
      // Reached when the box's value matches no known type; lights is also the preselected type of
      // a new device.
      return EnergyDeviceType::lights;
    }();
    const double d = typedKwh(daily->text());
    const double m = typedKwh(monthly->text());
    // An edit starts from the copied device and replaces the five values the dialog offers. A new
    // device is built with an empty id and the page's school.
    const EnergyDevice device =
        existing ? existing->copyWith(place->text().trimmed(), name->text().trimmed(), chosen, d, m)
                 : EnergyDevice{QString(), schoolId, place->text().trimmed(), name->text().trimmed(), chosen, d, m};
    kit::detached(energySave(guard, store, device, !existing), QStringLiteral("EnergyManagementPage"));
  });
  return dialog;
}

// Safe to call at any time once m_rows exists, as it reads nothing but the members and starts by
// clearing the list. Every call makes new widgets, so no pointer to a row may be kept across
// calls.
void EnergyManagementPage::_render() {
  SmartCampusLook::clearRows(m_rows);
  double daily = 0;
  double monthly = 0;
  // rooms and roomSums run in parallel: the same index means the same classroom, so both must grow
  // together. Classrooms keep the order in which they first appear. Devices of 2.0 in "8A", 1.5 in
  // "8B" and 0.5 in "8A" give rooms {8A, 8B} and sums {2.5, 1.5}.
  QStringList rooms;
  QList<double> roomSums;
  for (const EnergyDevice& d : m_devices) {
    daily += d.dailyKwh;
    monthly += d.monthlyKwh;
    // The match is exact, so "8A" and "8a" are two classrooms, and devices with an empty classroom
    // id share one row without a name.
    const qsizetype at = rooms.indexOf(d.classroomId);
    if (at < 0) {
      rooms << d.classroomId;
      roomSums << d.dailyKwh;
    } else {
      roomSums[at] += d.dailyKwh;
    }
  }
  auto* figuresHost = new QWidget;
  auto* figures = new QHBoxLayout(figuresHost);
  figures->setContentsMargins(0, 0, 0, 0);
  figures->setSpacing(AppSpace::m);
  figures->addWidget(energyFigure(BiText("Daily kWh", "दैनिक"), daily, QStringLiteral("dailyFigure")), 1);
  figures->addWidget(energyFigure(BiText("Monthly kWh", "मासिक"), monthly, QStringLiteral("monthlyFigure")), 1);
  m_rows->addWidget(figuresHost);

  if (m_busy) {
    auto* bar = new ProgressLine(AppColors::primaryWash, AppColors::primary, 4);
    bar->setObjectName(QStringLiteral("analysisProgress"));
    bar->setRunning(true);
    m_rows->addWidget(bar);
  }
  if (m_insight || m_error) {
    auto* card = new AppCard({.elevation = AppCard::Elevation::flat, .name = QStringLiteral("insightCard")});
    card->add(new AppText(BiText("AI Insights"), {.role = AppType::title}));
    // The error is tested first; the enclosing condition then guarantees an insight, so the
    // dereference is valid.
    const QString summary = m_error ? QStringLiteral("Error: ") + *m_error : m_insight->summary;
    card->add(SmartCampusLook::plain(summary, {.name = QStringLiteral("insightSummary")}));
    const auto list = [card](const BiText& heading, const QStringList& items, const QString& name) {
      // An empty list leaves out its heading too.
      if (items.isEmpty()) return;
      card->add(new AppText(heading, {.role = AppType::label, .name = name + QStringLiteral("Heading")}));
      for (const QString& item : items)
        card->add(SmartCampusLook::plain(QStringLiteral("• ") + item, {.name = name}));
    };
    if (m_insight && !m_error) {
      list(BiText("Anomalies", "असामान्य:"), m_insight->anomalies, QStringLiteral("anomaly"));
      list(BiText("Suggestions", "सुझाव:"), m_insight->suggestions, QStringLiteral("suggestion"));
    }
    m_rows->addWidget(card);
  }

  m_rows->addWidget(new AppText(BiText("Classroom Wise", "कक्षा अनुसार"), {.role = AppType::sectionTitle}));
  for (qsizetype i = 0; i < rooms.size(); ++i) {
    auto* card = new AppCard({.elevation = AppCard::Elevation::flat, .name = QStringLiteral("classroomRow")});
    card->column()->addLayout(energyLine(
        nullptr, SmartCampusLook::plain(rooms[i], {.name = QStringLiteral("classroomId")}),
        SmartCampusLook::plain(kit::fixed(roomSums[i], 1) + QStringLiteral(" kWh/day"),
                               {.wrap = false, .name = QStringLiteral("classroomSum")})));
    m_rows->addWidget(card);
  }
  m_rows->addWidget(new AppDivider);
  m_rows->addWidget(new AppText(BiText("Device Wise", "डिवाइस अनुसार"), {.role = AppType::sectionTitle}));
  for (const EnergyDevice& d : m_devices) {
    // The callbacks below keep a copy of the id, not the reference d, which points into m_devices
    // and dangles once a feed replaces the list. The dialog looks the device up again by id and so
    // shows its latest values.
    const QString id = d.id;
    auto* card = new TappableCard([this, id] { openDeviceDialog(id); },
                                  {.elevation = AppCard::Elevation::flat,
                                   .padding = {AppSpace::m, AppSpace::s, AppSpace::xs, AppSpace::s},
                                   .name = QStringLiteral("device_") + id});
    auto* texts = new QWidget;
    auto* lines = new QVBoxLayout(texts);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(AppSpace::xxs);
    lines->addWidget(SmartCampusLook::plain(d.name, {.role = AppType::bodyLarge.weighted(700), .name = "deviceName"}));
    lines->addWidget(SmartCampusLook::plain(energyDeviceTypeLabel(d.type) + QStringLiteral(" · ") + d.classroomId,
                                            {.role = AppType::caption, .color = AppColors::secondaryText}));
    auto* trailing = new QWidget;
    auto* end = new QHBoxLayout(trailing);
    end->setContentsMargins(0, 0, 0, 0);
    end->setSpacing(AppSpace::xs);
    end->addWidget(SmartCampusLook::plain(kit::shortestDouble(d.dailyKwh) + QStringLiteral(" kWh"),
                                          {.wrap = false, .name = QStringLiteral("deviceKwh")}));
    auto* more = new IconButton(AppIcons::moreVert, BiText("Actions", "कार्य"), {},
                                {.color = AppColors::secondaryText, .iconSize = 22, .boxSize = 36,
                                 .name = QStringLiteral("deviceMenu")});
    connect(more, &QAbstractButton::clicked, this, [this, more, id] {
      QMenu menu(more);
      menu.addAction(BiText("Edit", "एडिट").text(), this, [this, id] { openDeviceDialog(id); });
      menu.addAction(BiText("Delete", "हटाएँ").text(), this, [this, id] { deleteDevice(id); });
      // The button's bottom left corner in screen coordinates, so the menu opens right below it.
      menu.exec(more->mapToGlobal(QPoint(0, more->height())));
    });
    end->addWidget(more);
    card->column()->addLayout(energyLine(new AppIconView(energyTypeIcon(d.type), {.size = 28, .color = AppColors::primary}),
                                         texts, trailing));
    m_rows->addWidget(card);
  }
}
