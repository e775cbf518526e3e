#pragma once

#include "core/l10n/bi_text.h"
#include "core/remote/remote_controller.h"
#include "kit/async.h"

#include <QByteArray>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

#include <QCoroTask>

namespace engine {
class CameraController;
}
namespace kit {
class ProviderContainer;
}
class AppButton;
class BrandText;
class QStackedLayout;

// The one page every face feature takes its photo from: the live camera image with a capture button,
// or, where no camera starts, an error with a way to pick a photo file instead. Laid over the whole
// window (not a route); it ends with the photo's bytes, or none when it is left without one.
class CameraCapturePage : public QWidget {
  Q_OBJECT
 public:
  // Picked files beyond this size are refused (a phone photo is a few megabytes).
  static constexpr qint64 kMaxPhotoBytes = 20LL * 1024 * 1024;

  CameraCapturePage(kit::ProviderContainer& container, QString prompt, QWidget* parent);
  ~CameraCapturePage() override;

  // Done once the page closes: with the photo, or none.
  kit::Future<std::optional<QByteArray>> result() const { return m_result; }

  // Closes the page with `photo` (none: left without a photo).
  void finish(std::optional<QByteArray> photo);

  void _initCamera();
  void _capture();
  void _pickFromFile();

  // What the page shows, for tests and screenshots.
  QString prompt() const { return m_prompt; }
  bool isInitialising() const { return m_initialising; }
  bool isCapturing() const { return m_capturing; }
  bool hasController() const { return m_controller != nullptr; }
  // The error view's text; empty while there is none.
  QString errorText() const { return m_error.text(); }
  // The capture button, shown only with a started camera and no error.
  AppButton* captureButton() const { return m_captureButton; }
  // The error view's "Pick a photo instead".
  AppButton* pickButton() const { return m_pickButton; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  static QCoro::Task<> _start(QPointer<CameraCapturePage> page);
  static QCoro::Task<> _take(QPointer<CameraCapturePage> page);
  static QCoro::Task<> _pick(QPointer<CameraCapturePage> page);
  void _build();
  void _refresh();
  void _showError(BiText error);
  void _showCamera(std::unique_ptr<engine::CameraController> controller);
  bool _onRemote(RemoteAction action);

  kit::ProviderContainer& m_container;
  QString m_prompt;
  kit::Future<std::optional<QByteArray>> m_result;
  std::unique_ptr<engine::CameraController> m_controller;
  bool m_initialising = true;
  bool m_capturing = false;
  bool m_picking = false;
  BiText m_error;

  QStackedLayout* m_body = nullptr;
  QWidget* m_progressView = nullptr;
  QWidget* m_errorView = nullptr;
  BrandText* m_errorLabel = nullptr;
  QWidget* m_cameraView = nullptr;
  QWidget* m_previewBox = nullptr;
  QWidget* m_bottomBar = nullptr;
  AppButton* m_captureButton = nullptr;
  AppButton* m_pickButton = nullptr;
  const RemoteHandler m_remote;
};

// Lays the camera page over the window of `context` and ends with the photo's bytes, or none when the
// page was left without one (or `context` has no window).
QCoro::Task<std::optional<QByteArray>> openFaceCamera(QWidget* context, kit::ProviderContainer& container,
                                                      QString prompt);
