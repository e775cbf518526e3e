/*
 * Keeps exams and marks in Firestore and puts exam files into storage. Both watch methods share
 * watchQuery, which turns each snapshot into a complete feed and each error into a feed carrying
 * its message. Writes build their document reference first, through the path helpers that check
 * the ids. The uploads then store the file and write its address into the exam or mark last, so a
 * document is not given an address before its file is stored.
 */
#include "features/exam_management/data/exam_firestore_service.h"

#include "core/cloud/cloud_app_provider.h"
#include "core/people/student_firestore_service.h"
#include "core/storage/firebase_storage_service.h"
#include "core/storage/storage_upload_denied.h"

#include "cloud/cloud_app.h"
#include "cloud/firestore.h"

#include <exception>
#include <functional>
#include <memory>
#include <stdexcept>

const kit::Provider<ExamFirestoreService> examFirestoreServiceProvider{
    "examFirestoreServiceProvider", [](kit::Ref& ref) {
      return std::make_shared<ExamFirestoreService>(ref.read(cloudAppProvider).firestore(),
                                                    ref.read(firebaseStorageServiceProvider));
    }};

namespace {

// A live query as a stream of whole feeds: `read` turns a snapshot into a feed and may throw, which
// (like a query that cannot be made or a listener error) becomes the feed's error.
template <class Feed>
kit::BroadcastStream<Feed> watchQuery(const std::function<cloud::Query()>& makeQuery,
                                      std::function<Feed(const cloud::QuerySnapshot&)> read) {
  kit::BroadcastStream<Feed> stream;
  auto publish = stream.sink();
  const auto failed = [](const QString& message) {
    // An error feed has an empty list, so a receiver must look at `error` before taking the list
    // as "no records".
    Feed feed;
    feed.error = message;
    return feed;
  };
  std::optional<cloud::Query> query;
  try {
    // Runs before watchQuery returns, so the callers' lambdas may capture `this` without the
    // stream keeping it. A rejected id throws here.
    query = makeQuery();
  } catch (const std::exception& e) {
    const Feed feed = failed(QString::fromUtf8(e.what()));
    // The failure is handed out through the hook, as live feeds are, so a bad id reaches the
    // receiver as a feed and not as an exception from the watch call.
    stream.setHooks([publish, feed] { publish(feed); }, {});
    return stream;
  }
  // Shared by the two hooks: the first stores the listener in it, the second removes that same
  // listener. It has to outlive this function, hence the shared pointer.
  auto registration = std::make_shared<cloud::ListenerRegistration>();
  stream.setHooks(
      [query = *query, registration, publish, read, failed] {
        *registration = query.snapshots(
            [publish, read, failed](const cloud::QuerySnapshot& snap) {
              // Caught for each snapshot separately. The listener stays registered, so a later
              // snapshot that reads well replaces the error with a full feed.
              try {
                publish(read(snap));
              } catch (const std::exception& e) {
                publish(failed(QString::fromUtf8(e.what())));
              }
            },
            [publish, failed](const cloud::CloudException& e) { publish(failed(e.message())); });
      },
      [registration] { registration->remove(); });
  return stream;
}

}  // namespace

QString ExamFirestoreService::refusalText(const QString& policyMessage) {
  return policyMessage.isEmpty() ? QStringLiteral("Upload blocked") : policyMessage;
}

QString ExamFirestoreService::_examsPath(const QString& schoolId) const {
  StudentFirestoreService::requireDocumentId(schoolId, "school id");
  return QStringLiteral("schools/") + schoolId + QStringLiteral("/exams");
}

// Checks the exam id here and the school id through _examsPath; "S1" and "E1" give
// "schools/S1/exams/E1/marks".
QString ExamFirestoreService::_marksPath(const QString& schoolId, const QString& examId) const {
  StudentFirestoreService::requireDocumentId(examId, "exam id");
  return _examsPath(schoolId) + u'/' + examId + QStringLiteral("/marks");
}

QCoro::Task<QString> ExamFirestoreService::createExam(SchoolExam exam) {
  // An exam nobody can name in the lists is never stored.
  if (exam.title.trimmed().isEmpty()) throw std::invalid_argument("an exam needs a title");
  // doc() without a name generates the id on the device, so it is known before the write and can
  // be returned after it.
  const cloud::DocumentReference ref = m_db.collection(_examsPath(exam.schoolId)).doc();
  cloud::Map data = exam.toFirestore();
  // Placeholders that the server replaces with its own time when it stores the document, so a
  // wrong device clock does not matter.
  data.insert(QStringLiteral("createdAt"), cloud::FieldValue::serverTimestamp());
  data.insert(QStringLiteral("updatedAt"), cloud::FieldValue::serverTimestamp());
  co_await ref.set(data);
  co_return ref.id();
}

kit::BroadcastStream<ExamListFeed> ExamFirestoreService::watchExams(const QString& schoolId) const {
  return watchQuery<ExamListFeed>(
      [this, schoolId] {
        // `true` asks for descending order. Firestore leaves documents without an "examDate" out
        // of a query ordered by it, so such an exam would not appear in the feed.
        return m_db.collection(_examsPath(schoolId)).orderBy(QStringLiteral("examDate"), true);
      },
      [](const cloud::QuerySnapshot& snap) {
        ExamListFeed feed;
        for (const cloud::DocumentSnapshot& doc : snap.docs())
          feed.exams << SchoolExam::fromFirestore(doc.id(), doc.data());
        return feed;
      });
}

kit::BroadcastStream<ExamMarksFeed> ExamFirestoreService::watchMarks(const QString& schoolId,
                                                                     const QString& examId) const {
  return watchQuery<ExamMarksFeed>(
      [this, schoolId, examId] { return cloud::Query(m_db.collection(_marksPath(schoolId, examId))); },
      [](const cloud::QuerySnapshot& snap) {
        ExamMarksFeed feed;
        for (const cloud::DocumentSnapshot& doc : snap.docs())
          feed.marks << ExamMark::fromFirestore(doc.data());
        return feed;
      });
}

QCoro::Task<> ExamFirestoreService::saveMark(QString schoolId, QString examId, ExamMark mark) {
  StudentFirestoreService::requireDocumentId(mark.studentId, "student id");
  // The student id is the document's name, which keeps one mark per student and exam: saving again
  // changes the same document instead of adding a second.
  const cloud::DocumentReference ref = m_db.collection(_marksPath(schoolId, examId)).doc(mark.studentId);
  cloud::Map data = mark.toFirestore();
  data.insert(QStringLiteral("updatedAt"), cloud::FieldValue::serverTimestamp());
  // A plain set would replace the document and drop the "answerSheetUrl" written by
  // uploadAnswerSheet.
  co_await ref.set(data, cloud::SetOptions::merged());
}

QCoro::Task<QString> ExamFirestoreService::_upload(QByteArray bytes, QString examId, QString fileName,
                                                   QString folder, QString schoolId) {
  try {
    // Awaited inside the try so that a refusal is caught here and gets its readable text;
    // returning the task unawaited would let it pass by. Other storage errors go on to the caller
    // unchanged.
    co_return co_await m_storage.uploadExamDocument(std::move(bytes), examId, fileName, folder, schoolId);
  } catch (const StorageUploadDenied& denied) {
    throw StorageUploadDenied(refusalText(denied.message()));
  }
}

QCoro::Task<QString> ExamFirestoreService::uploadQuestionPaper(QByteArray bytes, QString examId,
                                                               QString fileName, QString schoolId) {
  // The document is checked before anything is stored, so a bad id uploads nothing.
  const cloud::DocumentReference exam = m_db.collection(_examsPath(schoolId)).doc(examId);
  const QString url =
      co_await _upload(std::move(bytes), examId, fileName, QStringLiteral("question_papers"), schoolId);
  cloud::Map fields{{"questionPaperUrl", url}};
  // update() fails when the exam document does not exist, whereas a merging set would create an
  // exam holding nothing but this address.
  co_await exam.update(fields);
  co_return url;
}

QCoro::Task<QString> ExamFirestoreService::uploadAnswerSheet(QByteArray bytes, QString examId,
                                                             QString fileName, QString schoolId,
                                                             QString studentId) {
  StudentFirestoreService::requireDocumentId(studentId, "student id");
  const cloud::DocumentReference mark = m_db.collection(_marksPath(schoolId, examId)).doc(studentId);
  // The student id in front keeps equal file names apart: "sheet.pdf" from students "A1" and "A2"
  // becomes "A1_sheet.pdf" and "A2_sheet.pdf".
  const QString url = co_await _upload(std::move(bytes), examId, studentId + u'_' + fileName,
                                       QStringLiteral("answer_sheets"), schoolId);
  cloud::Map fields{{"answerSheetUrl", url}};
  // Merging lets the sheet arrive before or after the marks: it creates the document when there is
  // none and otherwise leaves the saved marks as they are.
  co_await mark.set(fields, cloud::SetOptions::merged());
  co_return url;
}
