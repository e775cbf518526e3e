/*
 * Shows a settings page in a window owned by the fixture and lets a test decide beforehand what
 * the file picker hands over. The picker is registered when the fixture is built and reaches the
 * pages through an override of the plugin provider. pickFile only sets the next answer, so it has
 * to run before the click that opens the picker. TearDown takes down dialogs and window before the
 * base fixture.
 */
#pragma once

// The payment settings pages on the payments test device, with a file picker the test answers and
// the page shown in a window.
#include "payment_config_fixture.h"

#include "core/platform/app_plugins.h"
#include "features/payment_config/presentation/payment_settings_page.h"
#include "shared/widgets/app_dialog.h"

#include "engine/plugin_registry.h"
#include "support/fake_file_selector.h"
#include "support/open_dialogs.h"
#include "support/window_util.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QRandomGenerator>

#include <memory>

namespace payconf_test {

class PaymentSettingsTest : public PaymentTest {
 protected:
  PaymentSettingsTest() {
    auto owned = std::make_unique<FakeFileSelector>();
    // Taken before the move, because owned is empty afterwards and pickFile needs this pointer to
    // set the answer.
    picker = owned.get();
    registry.registrarForPlugin("file_selector").addPlugin(std::move(owned));
  }
  std::vector<kit::Override> extraOverrides() override {
    return {appPluginsProvider.overrideWithValue(std::make_shared<AppPlugins>(&registry))};
  }
  void TearDown() override {
    deleteOpenDialogs();
    window.reset();
    drainEvents();
    PaymentTest::TearDown();
  }

  template <class Page>
  Page* openPage(int width = 1280, int height = 720) {
    auto* page = new Page(*container);
    // A second call destroys the former window, so widgets from an earlier call must not be used
    // after it.
    window = showInWindow(page, width, height);
    drainEvents();
    return page;
  }

  // The next pick hands over a file `name` holding `bytes`.
  void pickFile(const QString& name, const QByteArray& bytes) {
    const QString path = QDir(QDir::tempPath()).filePath("payqr_" + name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    picker->answer = path;
  }
  // A PNG of `width` by `height`; noise makes its JPEG large.
  static QByteArray pngOf(int width, int height, bool noise) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    if (noise) {
      // The fixed seed gives the same pixels in each run, so the size of the encoded image does
      // not vary.
      QRandomGenerator random(7);
      for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) line[x] = 0xff000000u | random.generate();
      }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
  }

  static void setField(QWidget* in, const char* name, const QString& text) {
    auto* edit = in->findChild<QLineEdit*>(QString::fromLatin1(name));
    // ASSERT leaves only this helper: the test goes on, but a missing field is never dereferenced.
    ASSERT_TRUE(edit) << name;
    edit->setText(text);
  }
  QList<cloud::Map> storedData(const QString& collection) {
    QList<cloud::Map> out;
    for (const cloud::DocumentSnapshot& d : storedDocs(collection)) out << d.data();
    return out;
  }

  engine::PluginRegistry registry;
  FakeFileSelector* picker = nullptr;
  std::unique_ptr<QWidget> window;
};

}  // namespace payconf_test
