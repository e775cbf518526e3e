#pragma once

#include "cloud/cloud_app.h"
#include "cloud/firestore.h"
#include "core/people/student_firestore_service.h"
#include "kit/date_time.h"

#include "support/app_test_device.h"

#include <QString>

namespace lumora::test {

// The program over an embedded cloud with a school "s1", and ways to put students in and look at them.
class PeopleDevice : public AppTestDevice {
 protected:
  void SetUp() override {
    AppTestDevice::SetUp();
    actAs("principal", "s1");
  }
  StudentFirestoreService& students() { return read(studentFirestoreServiceProvider); }
  // What is stored, past the rules.
  cloud::Firestore& db() { return cloudApp->serverFirestore(); }

  // A stored student document with the given fields (a created time too, as every writer adds one).
  void storeStudent(const QString& id, cloud::Map fields) {
    fields.insert("createdAt", cloud::Timestamp::fromMicros(1'700'000'000'000'000));
    await(db().doc("schools/s1/students/" + id).set(fields));
  }
  cloud::DocumentSnapshot studentDoc(const QString& id) {
    return await(db().doc("schools/s1/students/" + id).get());
  }
  int documentsIn(const QString& collection) {
    return await(db().collection("schools/s1/" + collection).get()).size();
  }

  // The code the nth student of Class_8 gets this year with the school's default prefix.
  static QString class8Code(int sequence) {
    return "SCH" + QString::number(kit::LocalDateTime::now().year()) + "-08-" +
           QString::number(sequence).rightJustified(4, '0');
  }
};

}  // namespace lumora::test
