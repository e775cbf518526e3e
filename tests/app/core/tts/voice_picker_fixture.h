#pragma once

// The voice sheet over a plain page in a window, speaking through the recording text-to-speech fake.
#include "core/platform/app_plugins.h"
#include "core/tts/presentation/voice_picker_sheet.h"
#include "core/tts/tts_settings_service.h"
#include "engine/plugin_registry.h"
#include "support/app_test_device.h"
#include "support/fake_text_to_speech.h"

#include <QAbstractAnimation>
#include <QSlider>
#include <QTest>

#include <memory>

namespace voice_test {

using namespace lumora::test;

class VoicePickerFixture : public AppTestDevice {
 protected:
  std::vector<kit::Override> extraOverrides() override {
    if (!tts) {
      auto fake = std::make_unique<FakeTextToSpeech>();
      tts = fake.get();
      m_registry.registrarForPlugin("language_tts").addPlugin(std::move(fake));
    }
    return {appPluginsProvider.overrideWithValue(std::make_shared<AppPlugins>(&m_registry))};
  }

  void TearDown() override {
    window.reset();
    AppTestDevice::TearDown();
  }

  // The sheet over a page of `size`, once it has listed the voices.
  VoicePickerState* openSheet(QSize size = {1280, 720}) {
    if (!window) {
      page = new QWidget;
      window = showInWindow(page, size.width(), size.height());
    } else {
      window->resize(size);
    }
    drainEvents();
    sheet = showVoicePicker(page, *container);
    if (!sheet) return nullptr;
    spinUntil([this] { return sheet && sheet->voicesLoaded(); });
    // And once it has slid into place: its slide is its own animation.
    spinUntil([this] {
      auto* slide = sheet ? sheet->findChild<QAbstractAnimation*>() : nullptr;
      return !slide || slide->state() != QAbstractAnimation::Running;
    });
    drainEvents();
    return sheet;
  }

  TtsSettingsService& svc() { return read(ttsSettingsServiceProvider); }

  // A press, a move and a let-go of `slider` to `position`, as a hand does it.
  static void moveSlider(QSlider* slider, int position) {
    slider->setSliderDown(true);
    slider->setSliderPosition(position);
    slider->setSliderDown(false);
  }

  // Drags the sheet's handle by `dy` (down when positive) and lets it go.
  void dragHandle(int dy) {
    QWidget* handle = sheet->dragHandle();
    const QPoint from = handle->rect().center();
    QTest::mousePress(handle, Qt::LeftButton, {}, from);
    QMouseEvent move(QEvent::MouseMove, QPointF(from + QPoint(0, dy)), handle->mapToGlobal(QPointF(from + QPoint(0, dy))),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(handle, &move);
    QTest::mouseRelease(handle, Qt::LeftButton, {}, from + QPoint(0, dy));
    drainEvents();
  }

  FakeTextToSpeech* tts = nullptr;
  QWidget* page = nullptr;
  QPointer<VoicePickerState> sheet;
  std::unique_ptr<QWidget> window;

 private:
  engine::PluginRegistry m_registry;
};

}  // namespace voice_test
