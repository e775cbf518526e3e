#pragma once

// The hostel on the app test device: school "s1" with two students, the parents of each (the
// guardians an alert may reach), a signed-in principal, and the messages the server recorded.
#include "core/cloud/document_reader.h"
#include "core/messaging/server/message_outbox.h"
#include "features/hostel_management/data/hostel_firestore_service.h"
#include "kit/clock.h"

#include "support/app_test_device.h"
#include "support/window_util.h"

namespace hostel_test {

using namespace lumora::test;

class HostelTest : public AppTestDevice {
 protected:
  void SetUp() override {
    AppTestDevice::SetUp();
    cloud::Firestore& db = cloudApp->serverFirestore();
    await(db.doc("schools/s1").set({{"name", "Govt Inter College Rampur"}}));
    await(db.doc("schools/s1/students/s01").set({{"name", "Anu"}, {"className", "Class_8"}}));
    await(db.doc("schools/s1/students/s02").set({{"name", "Rohan Verma"}, {"className", "Class_9"}}));
    await(db.doc("schools/s1/parents/p1").set({{"name", "Ramesh"}, {"childIds", textArray({"s01"})}}));
    await(db.doc("schools/s1/parents/p2").set({{"name", "Suresh Verma"}, {"childIds", textArray({"s02"})}}));
  }

  void signIn(const QString& role = "principal", const QString& school = "s1") {
    signInAccount(role + "@s1.in", role, school);
  }

  HostelFirestoreService& hostel() { return container->read(hostelFirestoreServiceProvider); }
  cloud::Firestore& db() { return cloudApp->serverFirestore(); }
  QList<OutboxMessage> outbox() { return MessageOutbox(*cloudApp->serverStore()).messages("s1"); }
  static QStringList reached(const OutboxMessage& m) {
    QStringList out;
    for (const OutboxRecipient& r : m.recipients) out << r.kind + ":" + r.id;
    return out;
  }
  // Each recorded message as "<recipient type>:<recipient id>|<body>": "parents" marks one sent to
  // every parent of the school.
  QStringList sentTo() {
    QStringList out;
    for (const OutboxMessage& m : outbox()) out << m.recipientType + ":" + m.recipientId + "|" + m.body;
    return out;
  }
  QStringList documentIds(const QString& collection) {
    QStringList ids;
    const cloud::QuerySnapshot snap = await(db().collection("schools/s1/" + collection).get());
    for (const cloud::DocumentSnapshot& d : snap.docs()) ids << d.id();
    return ids;
  }
};

}  // namespace hostel_test
