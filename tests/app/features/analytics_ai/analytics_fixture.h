#pragma once

// School analytics on the app test device: school "s1" with students, exams with marks, today's day maps
// in the settings box, and a loopback model service that records every request.
#include "core/attendance/attendance_keys.h"
#include "core/security/secure_settings_service.h"
#include "features/analytics_ai/data/analytics_ai_service.h"

#include "cloud/cloud_app.h"
#include "cloud/firestore.h"
#include "kit/date_time.h"

#include "support/app_test_device.h"
#include "support/http_test_server.h"
#include "support/model_api_replies.h"

#include <QList>
#include <QString>

namespace analytics_test {

using namespace lumora::test;

class AnalyticsDevice : public AppTestDevice {
 protected:
  void SetUp() override {
    deployment.generativeAiEndpoint = model.baseUrl();
    AppTestDevice::SetUp();
    actAs("superAdmin", "hq", "office@hq.in");  // the figures of several schools: an office reaching them all
  }

  cloud::Firestore& db() { return cloudApp->serverFirestore(); }
  AnalyticsAiService& service() { return read(analyticsAiServiceProvider); }
  static QString today() { return AttendanceKeys::dayText(kit::LocalDateTime::now()); }

  void addStudents(int count, const QString& school = "s1") {
    for (int i = 1; i <= count; ++i) {
      await(db().doc("schools/" + school + "/students/st" + QString::number(i))
                .set(cloud::Map{{"name", "Student " + QString::number(i)}, {"className", "Class_8"}}));
    }
  }
  // An exam of `daysAgo` with one mark document per value (an invalid QVariant: a mark without "marks").
  void addExam(const QString& id, const cloud::Map& fields, const QList<cloud::Value>& marks, int daysAgo = 1,
               const QString& school = "s1") {
    cloud::Map exam = fields;
    exam.insert("examDate", cloud::Timestamp::fromMicros(kit::LocalDateTime::now().toUtcMicros() -
                                                         qint64(daysAgo) * 86'400'000'000));
    const QString path = "schools/" + school + "/exams/" + id;
    await(db().doc(path).set(exam));
    int n = 0;
    for (const cloud::Value& m : marks) {
      cloud::Map mark{{"studentId", "st" + QString::number(++n)}};
      if (!m.isNull()) mark.insert("marks", m);
      await(db().doc(path + "/marks/st" + QString::number(n)).set(mark));
    }
  }
  // A subject whose one exam of maximum 100 averages `percent`.
  void addSubjectAt(const QString& subject, double percent, int daysAgo = 1) {
    addExam(subject, cloud::Map{{"subject", subject}, {"maxMarks", 100}}, {percent}, daysAgo);
  }
  // A day map of `entries` students, the first `present` of them present and the rest absent.
  void putDayMap(const QString& className, int entries, int present, const QString& school = "s1",
                 const QString& day = today()) {
    kit::OrderedMap map;
    for (int i = 0; i < entries; ++i) map.insert("st" + QString::number(i), i < present ? 0 : 1);
    settings().put(AttendanceKeys::dayMapKey(school, className, day),
                   kit::encodeJson(QVariant::fromValue(map)));
  }
  void useKey(const QString& key = "k-analytics-1") {
    await(read(secureSettingsServiceProvider).saveGeminiApiKey(key));
  }
  // The model holds each answer back until the test lets it go (HttpTestServer::releasePart).
  void holdAnswers(const QString& text) {
    model.setHandler([text](const HttpRequestRecord&) {
      HttpReply held = modelAnswer(text);
      held.streamed = true;
      held.parts = {held.body};
      return held;
    });
  }
  SchoolAnalyticsSummary summary(const QString& school = "s1") {
    return await(service().buildSummary(school));
  }

  HttpTestServer model{[](const HttpRequestRecord&) { return modelAnswer("no insights today"); }};
};

}  // namespace analytics_test
