/*
 * Lets the user pick a student, photograph the face and store the photo as a sample, while count,
 * tiles and button follow that student's profile. The student list is loaded once and decides
 * between the empty message and the content. From there _follow subscribes to the selected
 * student's profile, and _renderProfile redraws from m_profile and m_capturing whenever one of
 * them changes. A saved sample comes back through that subscription, not from the capture itself.
 * The coroutines hold page or tile as a QPointer, since either can be gone when a wait ends.
 */
#include "features/face_recognition/presentation/face_enrollment_page.h"

#include "core/auth/domain/app_user.h"
#include "core/auth/session/auth_session_notifier.h"
#include "core/navigation/app_bar_actions.h"
#include "core/navigation/app_page_scaffold.h"
#include "core/people/student_firestore_service.h"
#include "core/routing/presentation/app_screens.h"
#include "core/school_context/data/school_logo_service.h"
#include "core/school_context/selected_school/selected_school_provider.h"
#include "core/theme/app_icon.h"
#include "core/theme/app_tokens.h"
#include "features/face_recognition/data/face_enrollment_service.h"
#include "features/face_recognition/data/face_match_service.h"
#include "features/face_recognition/presentation/camera_capture_page.h"
#include "features/face_recognition/presentation/face_recognition_look.h"
#include "kit/async.h"
#include "kit/provider.h"
#include "kit/router.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/app_card.h"
#include "shared/widgets/app_snack_bar.h"
#include "shared/widgets/app_switch.h"
#include "shared/widgets/app_text.h"
#include "shared/widgets/circular_progress.h"
#include "shared/widgets/flow_layout.h"
#include "shared/widgets/layout_tools.h"
#include "shared/widgets/page_column.h"
#include "shared/widgets/select_box.h"

#include <QHBoxLayout>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QStackedLayout>
#include <QUrl>
#include <QVBoxLayout>

#include <exception>

namespace {

const QString kFaceEnrollmentTag = QStringLiteral("FaceEnrollmentPage");
constexpr int kTileSize = 72;

// One sample tile: the photo at a profile's image address, covering the tile, or a face outline.
class SampleTile final : public QWidget {
 public:
  // Without an address, or with one that SchoolLogoService::admits refuses, no request is made and
  // the outline stays. The fetch gets a QPointer because _renderProfile replaces the tiles and may
  // do so while a photo is still loading.
  SampleTile(kit::ProviderContainer& container, std::optional<QString> url, QWidget* parent = nullptr)
      : QWidget(parent) {
    setFixedSize(kTileSize, kTileSize);
    setObjectName(QStringLiteral("faceSampleTile"));
    if (!url) return;
    const QUrl address(*url);
    if (!SchoolLogoService::admits(address)) return;
    kit::detached(_fetch(QPointer<SampleTile>(this), container.read(schoolLogoServiceProvider), address),
                  kFaceEnrollmentTag);
  }

  bool hasImage() const { return !m_image.isNull(); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // The half-pixel inset puts the 1-wide border on whole pixels: a 72 tile gives a box from 0.5
    // to 71.5, and the pen then covers 0 to 1 and 71 to 72.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath clip;
    clip.addRoundedRect(box, AppRadius::s, AppRadius::s);
    if (m_image.isNull()) {
      p.setPen(QPen(AppColors::color(FaceInk::emptyTileBorder), 1));
      p.setBrush(AppColors::color(FaceInk::emptyTile));
      p.drawPath(clip);
      AppIcons::face.paint(p, box, kTileSize * 0.45, AppColors::color(FaceInk::emptyTileIcon));
      return;
    }
    p.setClipPath(clip);
    // Scales the photo until it covers the box and centres it, leaving the overhang to the clip. A
    // 400 x 300 photo in the 71 x 71 box becomes about 94.7 x 71, so some 11.8 are cut off at the
    // left and at the right.
    const QSizeF scaled = QSizeF(m_image.size()).scaled(box.size(), Qt::KeepAspectRatioByExpanding);
    p.drawImage(QRectF(box.center().x() - scaled.width() / 2, box.center().y() - scaled.height() / 2,
                       scaled.width(), scaled.height()),
                m_image);
  }

 private:
  // Decodes into a local image first, so missing or undecodable bytes leave the tile with its
  // outline. On success the object name changes too, which tells a loaded tile from an empty one.
  static QCoro::Task<> _fetch(QPointer<SampleTile> tile, const SchoolLogoService& service, QUrl url) {
    const ImageFetchOptions options{.maxBytes = SchoolLogoService::kRecordImageMaxBytes};
    const std::optional<QByteArray> bytes = co_await service.fetch(std::move(url), options);
    if (!tile || !bytes) co_return;
    QImage image;
    if (!image.loadFromData(*bytes)) co_return;
    tile->m_image = std::move(image);
    tile->setObjectName(QStringLiteral("faceSampleTile:photo"));
    tile->update();
  }

  QImage m_image;
};

// Decides whether the switch is built at all. The setting has its own check: setOnlineMatching is
// given the current user at each toggle and can still refuse.
bool mayAllowOnlineMatching(const AppUser& user) {
  return user.role == UserRole::principal || user.role == UserRole::teacherAdmin;
}

}  // namespace

// A missing or empty "studentId" becomes nullopt, which makes _showStudents start with the first
// student of the list.
QWidget* FaceEnrollmentPage::fromRoute(kit::ProviderContainer& container, const kit::RouterState& state) {
  const QString id = state.queryParameters.value(QStringLiteral("studentId"));
  return new FaceEnrollmentPage(container, id.isEmpty() ? std::nullopt : std::optional<QString>(id));
}

FaceEnrollmentPage::FaceEnrollmentPage(kit::ProviderContainer& container, std::optional<QString> studentId,
                                       QWidget* parent)
    : QWidget(parent), m_container(container), m_wantedId(std::move(studentId)) {
  m_body = new QWidget;
  auto* stack = new QStackedLayout(m_body);
  m_loading = LayoutTools::centredBox(new CircularProgress(AppColors::color(AppColors::primary)));
  m_loading->setObjectName(QStringLiteral("faceEnrollmentLoading"));
  stack->addWidget(m_loading);
  // The message takes the page's width and centres its lines: a wrapping text centred as a box would
  // be given one line's height at its narrowest width.
  m_empty = new QWidget;
  auto* emptyColumn = new QVBoxLayout(m_empty);
  emptyColumn->setContentsMargins(AppSpace::l, AppSpace::l, AppSpace::l, AppSpace::l);
  emptyColumn->addStretch(1);
  emptyColumn->addWidget(new AppText(BiText(QStringLiteral("No students found. Add students first.")),
                                     {.align = Qt::AlignCenter, .name = "faceEnrollmentEmpty"}));
  emptyColumn->addStretch(1);
  stack->addWidget(m_empty);

  auto* column = new PageColumn({.width = PageColumn::Width::wide, .name = "faceEnrollmentBody"});
  m_content = column;
  m_picker = column->add(new SelectBox({.label = BiText(QStringLiteral("Select Student")),
                                        .name = "faceEnrollmentStudent",
                                        .onChanged = [this](const QString& id) { selectStudent(id); }}));
  auto* card = column->add(new AppCard({.name = "faceEnrollmentCard"}));
  m_count = card->add(new AppText({}, {.role = AppType::title, .name = "faceEnrollmentCount"}));
  card->add(new AppText(BiText(QStringLiteral("Capture 3–5 clear face photos from different angles.")),
                        {.color = AppColors::secondaryText}));
  m_tiles = card->add(new QWidget);
  new FlowLayout(m_tiles, AppSpace::s, AppSpace::s);
  m_captureButton =
      column->add(new AppButton(BiText(QStringLiteral("Capture Face Sample")), [this] { _capture(); },
                                {.labelWhileLoading = true, .fullWidth = true, .icon = AppIcons::camera}));
  m_captureButton->setObjectName(QStringLiteral("faceEnrollmentCapture"));

  const AppUser user = container.read(currentUserProvider);
  if (mayAllowOnlineMatching(user)) {
    auto* switchCard = column->add(new AppCard({.name = "faceOnlineMatching"}));
    auto* row = new QWidget;
    auto* rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    rowLayout->setSpacing(AppSpace::m);
    rowLayout->addWidget(new AppText(BiText("Online face matching (sends photos to the online model)",
                                            "ऑनलाइन चेहरा मिलान (फ़ोटो ऑनलाइन मॉडल को भेजी जाती हैं)")),
                         1);
    m_online = new AppSwitch;
    m_online->setObjectName(QStringLiteral("faceOnlineMatchingSwitch"));
    // Set before the signal is connected, so showing the stored setting is not taken for a user's
    // toggle and written back.
    m_online->setChecked(FaceMatchService::onlineMatchingEnabled(_schoolId()));
    connect(m_online, &QAbstractButton::toggled, this, [this](bool on) {
      const std::optional<QString> refusal =
          FaceMatchService::setOnlineMatching(m_container.read(currentUserProvider), _schoolId(), on);
      if (!refusal) return;
      AppSnackBar::show(this, *refusal, {.background = AppColors::color(AppColors::danger)});
      // Putting the switch back would emit toggled again and call setOnlineMatching a second time,
      // hence the blocker. The position is read from the stored setting, not assumed to be the
      // opposite of `on`.
      const QSignalBlocker block(m_online);
      m_online->setChecked(FaceMatchService::onlineMatchingEnabled(_schoolId()));
    });
    rowLayout->addWidget(m_online, 0, Qt::AlignVCenter);
    switchCard->add(row);
  }
  column->addStretch();
  stack->addWidget(m_content);

  QList<QWidget*> actions;
  if (ScreenEntries::shows("/face_attendance"_screen)) {
    // The frame shows every action it is given: the button sits in a holder of its own, shown once a
    // student is selected.
    m_attendanceAction = new QWidget;
    auto* holderRow = new QHBoxLayout(m_attendanceAction);
    holderRow->setContentsMargins(0, 0, 0, 0);
    holderRow->addWidget(AppBarActions::icon(
        AppIcons::face,
        [this] {
          if (kit::AppRouter* router = kit::AppRouter::of(this))
            router->push("/face_attendance"_screen);
        },
        BiText(QStringLiteral("Face Attendance"))));
    m_attendanceAction->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_attendanceAction->hide();
    actions << m_attendanceAction;
  }
  AppPageScaffold::fill(this, container, BiText("Face Enrollment", "चेहरा पंजीकरण"), m_body,
                        {.actions = actions});

  stack->setCurrentWidget(m_loading);
  // Has to come last: the task runs at once up to its first real wait, and _showStudents uses the
  // stack, the picker and the attendance action built above.
  kit::detached(_load(QPointer<FaceEnrollmentPage>(this)), kFaceEnrollmentTag);
}

QString FaceEnrollmentPage::_schoolId() const {
  return m_container.read(effectiveSchoolIdProvider).value_or(QString());
}

QCoro::Task<> FaceEnrollmentPage::_load(QPointer<FaceEnrollmentPage> page) {
  QList<StudentProfile> students;
  try {
    students =
        co_await page->m_container.read(studentFirestoreServiceProvider).fetchStudents(page->_schoolId());
  } catch (const std::exception& e) {
    // The progress indicator stays: there is nothing to enrol without the list.
    kit::reportDetachedFailure(kFaceEnrollmentTag, QString::fromUtf8(e.what()));
    co_return;
  }
  if (!page) co_return;
  page->_showStudents(std::move(students));
}

// Settles what the page shows once the list is there. An empty list ends at the message, with no
// student selected and the attendance action still hidden. Otherwise the wanted student is chosen,
// or the first one when no id was given or the id is not in the list.
void FaceEnrollmentPage::_showStudents(QList<StudentProfile> students) {
  m_students = std::move(students);
  auto* stack = static_cast<QStackedLayout*>(m_body->layout());
  if (m_students.isEmpty()) {
    stack->setCurrentWidget(m_empty);
    return;
  }
  QList<SelectOption> choices;
  for (const StudentProfile& s : m_students) choices.append({s.id, BiText(s.name)});
  const StudentProfile* chosen = &m_students.first();
  if (m_wantedId) {
    for (const StudentProfile& s : m_students) {
      if (s.id == *m_wantedId) {
        chosen = &s;
        break;
      }
    }
  }
  // Selected before the picker is filled: should the picker report this choice through onChanged,
  // selectStudent finds the same id and returns without starting a second watch.
  m_selected = *chosen;
  m_picker->setChoices(choices, m_selected->id);
  if (m_attendanceAction) m_attendanceAction->show();
  stack->setCurrentWidget(m_content);
  _follow();
}

// An id that is not in the list changes nothing, and choosing the current student again keeps the
// running watch and the drawn profile.
void FaceEnrollmentPage::selectStudent(const QString& studentId) {
  for (const StudentProfile& s : m_students) {
    if (s.id != studentId) continue;
    if (m_selected && m_selected->id == studentId) return;
    m_selected = s;
    _follow();
    return;
  }
}

// Switches the watch to the selected student. The old subscription is cancelled before its stream
// is destroyed, and the page is drawn with an empty profile at once, so the previous student's
// count and photos do not stand under the new name until the first feed arrives.
void FaceEnrollmentPage::_follow() {
  m_profile.reset();
  m_profileWatch.cancel();
  m_profileStream.reset();
  _renderProfile();
  if (!m_selected) return;
  QPointer<FaceEnrollmentPage> self(this);
  const QString followed = m_selected->id;
  m_profileStream = m_container.read(faceEnrollmentServiceProvider).watchProfile(_schoolId(), followed);
  // A feed is ignored when the page is gone or another student has been selected since, which
  // `followed` reveals. A feed with an error is skipped too, leaving the last good profile on
  // screen.
  m_profileWatch = m_profileStream->listen([self, followed](const FaceProfileFeed& feed) {
    if (!self || !self->m_selected || self->m_selected->id != followed || feed.error) return;
    self->m_profile = feed.profile;
    self->_renderProfile();
  });
}

QString FaceEnrollmentPage::countText() const {
  return m_selected ? m_count->text() : QString();
}

// The count comes from the stored embeddings and the photos from the image addresses, two lists
// that may differ in length. With 3 embeddings and 2 addresses the line reads "3 / 5 samples"
// above two tiles given an address and three outlines.
void FaceEnrollmentPage::_renderProfile() {
  const int samples = m_profile ? static_cast<int>(m_profile->embeddingRefs.size()) : 0;
  m_count->setText(BiText(QString::number(samples) + QStringLiteral(" / ") +
                          QString::number(FaceProfile::kMaxSamples) + QStringLiteral(" samples")));
  LayoutTools::clearLater(m_tiles);
  for (int i = 0; i < FaceProfile::kMaxSamples; ++i) {
    std::optional<QString> url;
    if (m_profile && i < m_profile->imageUrls.size()) url = m_profile->imageUrls[i];
    m_tiles->layout()->addWidget(new SampleTile(m_container, url));
  }
  const bool more = m_profile && m_profile->isEnrolled() && m_profile->canAddMore();
  m_captureButton->setLabel(
      BiText(more ? QStringLiteral("Add Another Sample") : QStringLiteral("Capture Face Sample")));
  m_captureButton->setLoading(m_capturing);
  const bool full = samples >= FaceProfile::kMaxSamples;
  // While a capture runs or the profile is full, the button is given an empty function. _capture
  // tests its own conditions again, since it is public and can be called without the button.
  m_captureButton->setAction(m_capturing || full ? std::function<void()>()
                                                 : std::function<void()>([this] { _capture(); }));
}

void FaceEnrollmentPage::_capture() {
  if (!m_selected || m_capturing) return;
  if (m_profile && !m_profile->canAddMore()) return;
  m_capturing = true;
  _renderProfile();
  // The student is passed by value: if another one is picked while the camera is open, the photo
  // is still stored under the student it was taken for.
  kit::detached(_take(QPointer<FaceEnrollmentPage>(this), *m_selected), kFaceEnrollmentTag);
}

QCoro::Task<> FaceEnrollmentPage::_take(QPointer<FaceEnrollmentPage> page, StudentProfile student) {
  const QString prompt =
      ::tr(QStringLiteral("Enroll: ") + student.name + QStringLiteral(" — face the camera"),
           QStringLiteral("रजिस्टर: ") + student.name + QStringLiteral(" — कैमरे के सामने आएँ"));
  const std::optional<QByteArray> photo = co_await openFaceCamera(page, page->m_container, prompt);
  if (!page) co_return;
  if (!photo) {
    AppSnackBar::show(page, QStringLiteral("No photo captured."));
  } else {
    // The error text is kept until after the page test below, because the page may have been
    // closed while the sample was being stored and a message needs a living page.
    std::optional<QString> failure;
    try {
      (void)co_await page->m_container.read(faceEnrollmentServiceProvider)
          .addSample(*photo, page->_schoolId(), student.id);
    } catch (const std::exception& e) {
      failure = QString::fromUtf8(e.what());
    }
    if (!page) co_return;
    if (failure) {
      AppSnackBar::show(page, QStringLiteral("Error: ") + *failure,
                        {.background = AppColors::color(AppColors::danger)});
    } else {
      AppSnackBar::show(page, ::tr("Face sample saved", "चेहरा सेव हो गया"),
                        {.background = AppColors::color(AppColors::success)});
    }
  }
  // Reached after a saved sample, a reported failure and a cancelled camera alike, so the button
  // becomes usable again. The redraw shows whichever student is selected by then.
  page->m_capturing = false;
  page->_renderProfile();
}
