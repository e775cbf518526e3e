/*
 * Shows a camera page over the window and ends with a photo's bytes or none. openFaceCamera()
 * creates the page and waits on its future; a capture or a picked file leads to finish(), which
 * completes that future. Starting, capturing and picking are detached coroutines that hold the
 * page through a QPointer and test shown() after a wait before they touch it, since the page can
 * close meanwhile. _refresh() picks the visible view from the loading flag and the error, so
 * changes to either are followed by a call to it.
 */
#include "features/face_recognition/presentation/camera_capture_page.h"

#include "core/logging/app_logger.h"
#include "core/navigation/app_bar_actions.h"
#include "core/platform/app_plugins.h"
#include "core/storage/firebase_storage_service.h"
#include "core/theme/app_icon.h"
#include "core/theme/app_tokens.h"
#include "engine/plugins/camera.h"
#include "engine/plugins/file_selector.h"
#include "features/face_recognition/presentation/face_recognition_look.h"
#include "kit/provider.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/app_icon_view.h"
#include "shared/widgets/app_snack_bar.h"
#include "shared/widgets/brand_text.h"
#include "shared/widgets/circular_progress.h"
#include "shared/widgets/layout_tools.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImageReader>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStackedLayout>
#include <QStandardPaths>
#include <QVBoxLayout>
#include <QtConcurrent>

#include <stdexcept>

namespace {

const QString kCameraTag = QStringLiteral("CameraCapturePage");
constexpr int kTitleBarHeight = 56;
constexpr int kCaptureHeight = 56;
// What a camera that does not know its picture's shape is shown as (portrait 3:4).
constexpr double kFallbackAspect = 0.75;

// Holds one child centred at the largest size of the given width-to-height ratio that fits.
class AspectBox final : public QWidget {
 public:
  // Takes the child over: the preview is created without a parent, so this box becomes its owner.
  AspectBox(QWidget* child, double aspect, QWidget* parent)
      : QWidget(parent), m_child(child), m_aspect(aspect) {
    child->setParent(this);
  }

 protected:
  // Tries the full width first and falls back to the full height. With aspect 0.75 in a 400 x 300
  // box, the full width would need a height of 533, so the child becomes 225 x 300, placed at x =
  // 88, y = 0.
  void resizeEvent(QResizeEvent*) override {
    double w = width();
    double h = w / m_aspect;
    if (h > height()) {
      h = height();
      w = h * m_aspect;
    }
    m_child->setGeometry(qRound((width() - w) / 2), qRound((height() - h) / 2), qRound(w), qRound(h));
  }

 private:
  QWidget* m_child;
  double m_aspect;
};

// A picked photo, read and checked on a worker.
struct PickedPhoto {
  // At most one of the three is set. None set means that the file could not be opened or read.
  std::optional<QByteArray> bytes;
  bool tooLarge = false;
  bool notImage = false;
};

// Decodes the whole picture, not just its header, so a file with a damaged body can be refused
// too. The buffer is not opened here because QImageReader opens a closed device itself.
bool decodesAsImage(const QByteArray& bytes) {
  QBuffer buffer;
  buffer.setData(bytes);
  QImageReader reader(&buffer);
  return !reader.read().isNull();
}

// Still shown: neither deleted nor closed (a closed page waits for its deletion on the event loop).
bool shown(const QPointer<CameraCapturePage>& page) {
  // The pointer is tested first, as it turns null once the page is deleted. Between finish() and
  // that deletion the page still exists, and only the completed result tells that it is over.
  return page && !page->result().isDone();
}

// The size is written out in both texts, so they must change together with kMaxPhotoBytes.
BiText tooLargeText() {
  return {QStringLiteral("This photo is larger than 20 MB. Pick a smaller one."),
          QStringLiteral("यह फ़ोटो 20 MB से बड़ी है। छोटी फ़ोटो चुनें।")};
}

// Used both for a failed capture and for a camera that stops while shown. The error is appended
// untranslated to both languages.
BiText captureFailedText(const QString& error) {
  return {QStringLiteral("Capture failed: ") + error, QStringLiteral("कैप्चर विफल: ") + error};
}

BiText notImageText() {
  return {QStringLiteral("This file is not a photo that can be opened."),
          QStringLiteral("यह फ़ाइल खुलने वाली फ़ोटो नहीं है।")};
}

}  // namespace

// Keeps `container` by reference, so it must outlive the page. The order of calls matters:
// _refresh() needs the widgets from _build(), and _initCamera() comes last because its coroutine
// runs at once up to its first wait and may already show an error.
CameraCapturePage::CameraCapturePage(kit::ProviderContainer& container, QString prompt, QWidget* parent)
    : QWidget(parent),
      m_container(container),
      m_prompt(std::move(prompt)),
      m_remote(RemoteHandler::of(this, &CameraCapturePage::_onRemote)) {
  setObjectName(QStringLiteral("cameraCapturePage"));
  setAttribute(Qt::WA_StyledBackground);
  // The page lies over other content of the window, so it fills its own background.
  setAutoFillBackground(true);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, AppColors::color(FaceInk::cameraPage));
  setPalette(palette);
  // Lets the page take the keyboard focus, so that Escape reaches keyPressEvent().
  setFocusPolicy(Qt::StrongFocus);
  _build();
  _refresh();
  RemoteController::instance().push(m_remote);
  _initCamera();
}

// A page destroyed together with its window never went through finish(); completing the result
// here keeps openFaceCamera() from waiting forever.
CameraCapturePage::~CameraCapturePage() {
  RemoteController::instance().pop(m_remote);
  m_result.complete(std::nullopt);
}

void CameraCapturePage::_build() {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  auto* bar = new QWidget(this);
  bar->setObjectName(QStringLiteral("cameraTitleBar"));
  bar->setFixedHeight(kTitleBarHeight);
  auto* barRow = new QHBoxLayout(bar);
  barRow->setContentsMargins(AppSpace::xs, 0, AppSpace::l, 0);
  barRow->setSpacing(AppSpace::s);
  auto* close = new AppBarIconButton(
      AppIcons::close, [this] { finish(std::nullopt); }, BiText("Close", "बंद करें"), bar);
  close->setObjectName(QStringLiteral("cameraClose"));
  barRow->addWidget(close);
  auto* title = new BrandText(BiText(m_prompt), AppType::title.sized(20).weighted(600).textScaleOnly(),
                              AppColors::color(AppColors::onDark), 1, 0, bar);
  title->setObjectName(QStringLiteral("cameraTitle"));
  barRow->addWidget(title, 1);
  layout->addWidget(bar);

  // The body stacks three views, progress, error and live camera, of which _refresh() shows one at
  // a time.
  auto* body = new QWidget(this);
  m_body = new QStackedLayout(body);
  m_progressView = LayoutTools::centredBox(new CircularProgress(AppColors::color(AppColors::onDark)));
  m_body->addWidget(m_progressView);

  m_errorView = new QWidget(body);
  m_errorView->setObjectName(QStringLiteral("cameraErrorView"));
  auto* errorColumn = new QVBoxLayout(m_errorView);
  errorColumn->setContentsMargins(AppSpace::xxl, AppSpace::xxl, AppSpace::xxl, AppSpace::xxl);
  errorColumn->setSpacing(AppSpace::l);
  errorColumn->addStretch(1);
  errorColumn->addWidget(new AppIconView(AppIcons::noPhotography,
                                         {.size = 64, .color = FaceInk::errorText}, m_errorView),
                         0, Qt::AlignHCenter);
  m_errorLabel = new BrandText({}, AppType::bodyLarge, AppColors::color(FaceInk::errorText), 4,
                               0, m_errorView);
  m_errorLabel->setObjectName(QStringLiteral("cameraErrorText"));
  m_errorLabel->setAlignment(Qt::AlignCenter);
  errorColumn->addWidget(m_errorLabel);
  m_pickButton = new AppButton(
      BiText("Pick a photo instead", "इसके बजाय फ़ोटो चुनें"), [this] { _pickFromFile(); },
      {.icon = AppIcons::photoLibrary, .variant = AppButtonVariant::outlined}, m_errorView);
  m_pickButton->setObjectName(QStringLiteral("cameraPickPhoto"));
  errorColumn->addWidget(m_pickButton, 0, Qt::AlignHCenter);
  errorColumn->addStretch(1);
  m_body->addWidget(m_errorView);

  m_cameraView = new QWidget(body);
  m_cameraView->setObjectName(QStringLiteral("cameraLiveView"));
  auto* cameraColumn = new QVBoxLayout(m_cameraView);
  cameraColumn->setContentsMargins(0, 0, 0, 0);
  cameraColumn->setSpacing(0);
  auto* strip = new QWidget(m_cameraView);
  strip->setAutoFillBackground(true);
  QPalette stripPalette = strip->palette();
  stripPalette.setColor(QPalette::Window, AppColors::color(FaceInk::promptStrip));
  strip->setPalette(stripPalette);
  auto* stripRow = new QHBoxLayout(strip);
  stripRow->setContentsMargins(AppSpace::l, AppSpace::m, AppSpace::l, AppSpace::m);
  auto* stripText = new BrandText(BiText(m_prompt), AppType::bodyLarge.sized(16),
                                  AppColors::color(AppColors::onDark), 2, 0, strip);
  stripText->setObjectName(QStringLiteral("cameraPrompt"));
  stripText->setAlignment(Qt::AlignCenter);
  stripRow->addWidget(stripText);
  cameraColumn->addWidget(strip);
  // Stays empty until _showCamera() puts the preview into its layout.
  m_previewBox = new QWidget(m_cameraView);
  new QVBoxLayout(m_previewBox);
  m_previewBox->layout()->setContentsMargins(0, 0, 0, 0);
  cameraColumn->addWidget(m_previewBox, 1);
  m_body->addWidget(m_cameraView);
  layout->addWidget(body, 1);

  // Sits outside the stack, so that _refresh() can hide the capture button independently of the
  // current view.
  m_bottomBar = new QWidget(this);
  auto* bottomRow = new QHBoxLayout(m_bottomBar);
  bottomRow->setContentsMargins(AppSpace::l, AppSpace::s, AppSpace::l, AppSpace::l);
  m_captureButton = new AppButton(
      BiText("Capture", "कैप्चर करें"), [this] { _capture(); },
      {.fullWidth = true,
       .icon = AppIcons::camera,
       .ink = FaceInk::capture,
       .height = kCaptureHeight},
      m_bottomBar);
  m_captureButton->setObjectName(QStringLiteral("cameraCapture"));
  bottomRow->addWidget(m_captureButton);
  layout->addWidget(m_bottomBar);
}

// Starting wins over an error, and an error wins over the live view.
void CameraCapturePage::_refresh() {
  if (m_initialising) {
    m_body->setCurrentWidget(m_progressView);
  } else if (!m_error.isEmpty()) {
    m_errorLabel->setText(m_error);
    m_body->setCurrentWidget(m_errorView);
  } else {
    m_body->setCurrentWidget(m_cameraView);
  }
  // The controller alone is not enough: after a camera stops it is still held, but the error hides
  // the button.
  m_bottomBar->setVisible(m_controller && m_error.isEmpty());
  m_captureButton->setLoading(m_capturing);
}

// Clears both busy flags, so neither the progress view nor the button's loading state outlives the
// failure. Nothing here empties m_error again: once set, the page stays on the error view until a
// photo is picked or the page is closed.
void CameraCapturePage::_showError(BiText error) {
  m_initialising = false;
  m_capturing = false;
  m_error = std::move(error);
  _refresh();
}

void CameraCapturePage::_showCamera(std::unique_ptr<engine::CameraController> controller) {
  m_controller = std::move(controller);
  // A camera unplugged (or taken by another program) while shown can take no picture any more: the
  // page says so at once instead of waiting for a capture to fail.
  connect(m_controller.get(), &engine::CameraController::failed, this, [this](const QString& error) {
    // finish() completes the result before it releases the controller, so a failure reported
    // during that release is ignored.
    if (m_result.isDone()) return;
    AppLogger::warning(QStringLiteral("Camera stopped: ") + error, kCameraTag);
    _showError(captureFailedText(error));
  });
  // Read once, when the preview is made; zero or a negative value gives the 3:4 fallback.
  const double reported = m_controller->aspectRatio();
  QWidget* preview = m_controller->createPreview(nullptr);
  preview->setObjectName(QStringLiteral("cameraPreview"));
  m_previewBox->layout()->addWidget(
      new AspectBox(preview, reported > 0 ? reported : kFallbackAspect, m_previewBox));
  m_initialising = false;
  _refresh();
}

// The first call wins, so closing twice or a photo that arrives after closing changes nothing. The
// controller is released at once rather than with the page, so the camera does not wait for the
// event loop. Deletion is deferred because the call can come from a handler of the page or of one
// of its buttons, which must still return.
void CameraCapturePage::finish(std::optional<QByteArray> photo) {
  if (m_result.isDone()) return;
  m_result.complete(std::move(photo));
  m_controller.reset();
  hide();
  deleteLater();
}

void CameraCapturePage::_initCamera() {
  kit::detached(_start(QPointer<CameraCapturePage>(this)), kCameraTag);
}

// Static, with the page passed as a QPointer, so that nothing in the coroutine relies on a `this`
// that may be gone after a wait.
QCoro::Task<> CameraCapturePage::_start(QPointer<CameraCapturePage> page) {
  // Capturing by reference is sound here: `page` is a parameter kept in the coroutine's frame and
  // lives as long as this lambda.
  const auto failed = [&page](const QString& error) {
    AppLogger::warning(QStringLiteral("Camera not started: ") + error, kCameraTag);
    if (shown(page)) {
      page->_showError({QStringLiteral("Could not start camera: ") + error,
                        QStringLiteral("कैमरा शुरू नहीं हो सका: ") + error});
    }
  };
  engine::Camera* camera = page->m_container.read(appPluginsProvider).find<engine::Camera>();
  if (!camera) {
    failed(QStringLiteral("no camera implementation is available on this computer"));
    co_return;
  }
  // Makes the callback awaitable: the callback completes its own copy of the future while this
  // coroutine waits on `listed`.
  kit::Future<engine::CameraList> listed;
  camera->availableCameras([listed](engine::CameraList list) mutable { listed.complete(std::move(list)); });
  const engine::CameraList list = co_await listed;
  if (!shown(page)) co_return;
  if (list.error) {
    failed(*list.error);
    co_return;
  }
  if (list.cameras.isEmpty()) {
    page->_showError(BiText("No camera found on this device.", "इस डिवाइस पर कोई कैमरा नहीं मिला।"));
    co_return;
  }
  // The first front camera is taken, otherwise the first of the list: back, front, front gives the
  // second entry. The list is known not to be empty here, which first() requires.
  engine::CameraDescription chosen = list.cameras.first();
  for (const engine::CameraDescription& each : list.cameras) {
    if (each.lensDirection == engine::CameraLensDirection::front) {
      chosen = each;
      break;
    }
  }
  // The controller lives in this frame until the page takes it, so a page closed while the camera
  // starts still has it released, once it has started.
  std::unique_ptr<engine::CameraController> controller =
      camera->createController(chosen, engine::CameraResolutionPreset::medium, false);
  if (!controller) {
    failed(QStringLiteral("the camera could not be opened"));
    co_return;
  }
  kit::Future<std::optional<QString>> started;
  controller->initialize(
      [started](std::optional<QString> error) mutable { started.complete(std::move(error)); });
  const std::optional<QString> error = co_await started;
  if (!shown(page)) co_return;
  if (error) {
    failed(*error);
    co_return;
  }
  page->_showCamera(std::move(controller));
}

void CameraCapturePage::_capture() {
  // Ignores a press without a camera or during a running capture. m_capturing is not reset on
  // success, because finish() then ends the page.
  if (!m_controller || m_capturing) return;
  m_capturing = true;
  _refresh();
  kit::detached(_take(QPointer<CameraCapturePage>(this)), kCameraTag);
}

QCoro::Task<> CameraCapturePage::_take(QPointer<CameraCapturePage> page) {
  kit::Future<engine::CameraPicture> taken;
  // _capture() has checked the controller, and the coroutine reaches this call before any wait, so
  // it is still there.
  page->m_controller->takePicture(
      [taken](engine::CameraPicture picture) mutable { taken.complete(std::move(picture)); });
  const engine::CameraPicture picture = co_await taken;
  // Gathers every failure in one place: the camera's own error, a read that yields no bytes and an
  // exception during the read. All of them end in the same message below.
  std::optional<QString> error = picture.error;
  std::optional<QByteArray> bytes;
  if (!error) {
    try {
      bytes = co_await FirebaseStorageService::readFileBytes(picture.path);
      if (!bytes) error = QStringLiteral("the picture was not written");
    } catch (const std::exception& e) {
      error = QString::fromUtf8(e.what());
    }
  }
  // The temporary picture goes whatever became of the page; a file that will not go stays behind.
  if (!picture.path.isEmpty()) (void)QFile::remove(picture.path);
  if (!shown(page)) co_return;
  if (error) {
    AppLogger::warning(QStringLiteral("Capture failed: ") + *error, kCameraTag);
    page->_showError(captureFailedText(*error));
    co_return;
  }
  page->finish(std::move(bytes));
}

void CameraCapturePage::_pickFromFile() {
  // Keeps a second file dialog from opening. _pick() sets the flag before its first wait, so a
  // later click already finds it set; without a file selection plugin it stays clear.
  if (m_picking) return;
  kit::detached(_pick(QPointer<CameraCapturePage>(this)), kCameraTag);
}

QCoro::Task<> CameraCapturePage::_pick(QPointer<CameraCapturePage> page) {
  auto* picker = page->m_container.read(appPluginsProvider).find<engine::FileSelector>();
  if (!picker) {
    AppLogger::warning(QStringLiteral("no file selection plugin is registered"), kCameraTag);
    co_return;
  }
  page->m_picking = true;
  engine::OpenFileOptions options;
  options.title = ::tr("Pick a photo", "फ़ोटो चुनें");
  options.filters = {
      {::tr("Images", "चित्र"), {QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg")}}};
  options.initialDirectory = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
  kit::Future<std::optional<QString>> chosen;
  picker->openFile(options,
                   [chosen](std::optional<QString> path) mutable { chosen.complete(std::move(path)); });
  const std::optional<QString> path = co_await chosen;
  if (!shown(page)) co_return;
  // Cancelling the dialog leaves the page as it was and allows another try.
  if (!path || path->isEmpty()) {
    page->m_picking = false;
    co_return;
  }
  // Runs on a worker thread, so reading and decoding do not block the window. It captures nothing
  // and gets the path by value, so it stays valid even if the page closes meanwhile.
  auto job = [](QString file) {
    PickedPhoto picked;
    // Refuses a large file before any of it is read. The limit itself is allowed: 20971520 bytes
    // pass, 20971521 do not. A missing file reports size 0 and then fails at open().
    if (QFileInfo(file).size() > kMaxPhotoBytes) {
      picked.tooLarge = true;
      return picked;
    }
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return picked;
    // Read one byte past the limit, so a file that grew after the check is still refused.
    QByteArray bytes = f.read(kMaxPhotoBytes + 1);
    if (f.error() != QFileDevice::NoError) return picked;
    if (bytes.size() > kMaxPhotoBytes) {
      picked.tooLarge = true;
    } else if (!decodesAsImage(bytes)) {
      picked.notImage = true;
    } else {
      picked.bytes = std::move(bytes);
    }
    return picked;
  };
  QFuture<PickedPhoto> future = QtConcurrent::run(job, *path);
  // The wait resumes on the page's own thread, so widgets may be used again below.
  PickedPhoto picked = co_await future;
  if (!shown(page)) co_return;
  // Cleared before the outcome is examined, so the pick button works again after a refused or
  // unreadable file.
  page->m_picking = false;
  if (picked.tooLarge || picked.notImage) {
    AppSnackBar::show(page, (picked.tooLarge ? tooLargeText() : notImageText()).text(),
                      {.background = AppColors::color(AppColors::danger)});
    co_return;
  }
  if (!picked.bytes) {
    AppLogger::warning(QStringLiteral("Picked photo not read: ") + *path, kCameraTag);
    co_return;
  }
  page->finish(std::move(picked.bytes));
}

bool CameraCapturePage::_onRemote(RemoteAction action) {
  // After finish() the page is hidden but stays registered until its destructor runs; the
  // visibility test keeps it from claiming a back action in that time.
  if (action != RemoteAction::back || !isVisible()) return false;
  finish(std::nullopt);
  return true;
}

void CameraCapturePage::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    finish(std::nullopt);
    event->accept();
    return;
  }
  QWidget::keyPressEvent(event);
}

// The mouse's back button leaves the page without a photo, as Escape and the remote's back action
// do.
void CameraCapturePage::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::BackButton) {
    finish(std::nullopt);
    event->accept();
    return;
  }
  QWidget::mousePressEvent(event);
}

QCoro::Task<std::optional<QByteArray>> openFaceCamera(QWidget* context, kit::ProviderContainer& container,
                                                      QString prompt) {
  QWidget* window = context ? context->window() : nullptr;
  if (!window) co_return std::nullopt;
  // The window owns the page as its parent, and finish() schedules the page's deletion, so nothing
  // is deleted here.
  auto* page = new CameraCapturePage(container, std::move(prompt), window);
  LayoutTools::coverWindow(page, window);
  // Copied out before the wait, because the page may already be deleted when the wait ends.
  const kit::Future<std::optional<QByteArray>> result = page->result();
  co_return co_await result;
}
