#pragma once

// The inventory on the app test device: school "s1" (and a second school "s2"), a signed-in
// principal, and helpers to store assets as the store writes them.
#include "features/inventory_management/data/services/inventory_firestore_service.h"

#include "support/app_test_device.h"
#include "support/window_util.h"

#include "cloud/firestore.h"

#include <QImage>
#include <QWidget>

#include <ZXing/ReadBarcode.h>

namespace inventory_test {

using namespace lumora::test;

class InventoryTest : public AppTestDevice {
 protected:
  void SetUp() override {
    AppTestDevice::SetUp();
    await(db().doc("schools/s1").set({{"name", "Govt Inter College Rampur"}}));
    await(db().doc("schools/s2").set({{"name", "Shishu Mandir Sitapur"}}));
  }

  void signIn(const QString& role = "principal", const QString& school = "s1") {
    signInAccount(role + "@inventory.in", role, school);
  }

  InventoryFirestoreService& inventory() { return container->read(inventoryFirestoreServiceProvider); }
  cloud::Firestore& db() { return cloudApp->serverFirestore(); }

  static SchoolAsset asset(const QString& name, const QString& code, double cost = 1000,
                           AssetCondition condition = AssetCondition::good) {
    SchoolAsset a;
    a.schoolId = "s1";
    a.name = name;
    a.assetCode = code;
    a.purchaseCost = cost;
    a.condition = condition;
    a.isDisposed = condition == AssetCondition::disposed;
    a.assignedLocation = "Lab 1";
    return a;
  }
  // Stores the asset under `id` with its payload, as the store would; gives it back with its id.
  SchoolAsset put(SchoolAsset a, const QString& id, const QString& school = "s1") {
    a.id = id;
    a.schoolId = school;
    a.qrPayload = SchoolAsset::buildQrPayload(school, id, a.assetCode);
    await(db().doc("schools/" + school + "/inventory_assets/" + id).set(a.toFirestore()));
    return a;
  }
  QStringList documentIds(const QString& collection, const QString& school = "s1") {
    QStringList ids;
    const cloud::QuerySnapshot snap = await(db().collection("schools/" + school + "/" + collection).get());
    for (const cloud::DocumentSnapshot& d : snap.docs()) ids << d.id();
    return ids;
  }
  template <class T>
  InventoryFeed<T> firstFeed(kit::BroadcastStream<InventoryFeed<T>> stream) {
    std::optional<InventoryFeed<T>> got;
    kit::Subscription sub = stream.listen([&got](const InventoryFeed<T>& f) { got = f; });
    EXPECT_TRUE(spinUntil([&got] { return got.has_value(); }));
    return got.value_or(InventoryFeed<T>{});
  }
  static QStringList names(const QList<SchoolAsset>& assets) {
    QStringList out;
    for (const SchoolAsset& a : assets) out << a.name;
    return out;
  }
  // The text a QR image on screen reads back as.
  static QString decodeQr(QWidget& view) {
    const QImage gray = view.grab().toImage().convertToFormat(QImage::Format_Grayscale8);
    ZXing::ImageView image(gray.constBits(), gray.width(), gray.height(), ZXing::ImageFormat::Lum,
                           gray.bytesPerLine());
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::QRCode);
    return QString::fromStdWString(ZXing::ReadBarcode(image, hints).text());
  }
};

}  // namespace inventory_test
