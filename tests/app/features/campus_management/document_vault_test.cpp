// The vault's cipher (the installation's one format, under the vault's own key) and the vault screen:
// uploads, search, the expiring mark, downloads, and failures that save nothing.
#include "campus_pages_fixture.h"

#include "core/security/aes_ctr_text_cipher.h"
#include "core/security/secure_settings_service.h"
#include "features/campus_management/presentation/campus_look.h"
#include "shared/widgets/app_list_tile.h"
#include "shared/widgets/select_box.h"
#include "shared/widgets/text_field.h"

#include <gtest/gtest.h>

#include <QLineEdit>

#include <chrono>

namespace {

using namespace campus_test;
using namespace std::chrono_literals;

class DocumentVaultTest : public CampusPagesTest {
 protected:
  CampusDocumentCrypto& crypto() { return read(campusDocumentCryptoProvider); }
  // The key is looked up in the store's own values, past any read failure a test has set. No value
  // means that no key was ever kept, which differs from an empty one.
  std::optional<QString> vaultKey() const {
    const auto& values = store->values();
    const auto it = values.find(CampusDocumentCrypto::kKeyName);
    return it == values.end() ? std::nullopt : std::optional<QString>(it->second);
  }
  int entries() { return countOf("schools/s1/document_vault"); }
  // The entry is written straight to the cloud, so a test can choose dates and damaged contents
  // that an upload would not produce.
  void putEntry(const QString& id, const VaultDocument& document) {
    put("schools/s1/document_vault/" + id, document.toFirestore());
  }
};

TEST_F(DocumentVaultTest, TextsGoRoundTheCipherUnderAFreshIvEachTime) {
  for (const QString& plain : {QString(), QString("दस्तावेज़ तिजोरी: प्रमाणपत्र"), QString("Document content for NOC")}) {
    SCOPED_TRACE(plain.toStdString());
    const QString a = await(crypto().encryptText(plain));
    const QString b = await(crypto().encryptText(plain));
    // The same text must not give the same result twice: in counter mode, repeating an IV under
    // one key repeats the keystream and lets two texts be compared.
    EXPECT_NE(a, b);
    // The part before the colon is the IV in Base64, where 16 bytes take 24 characters.
    EXPECT_EQ(a.section(':', 0, 0).size(), 24);
    EXPECT_EQ(await(crypto().decryptText(a)), plain);
    EXPECT_EQ(await(crypto().decryptText(b)), plain);
  }
  // An empty text is still padded to one whole block of 16 bytes, so the data part has 24
  // characters as well, 49 in all with the colon.
  EXPECT_EQ(await(crypto().encryptText("")).size(), 24 + 1 + 24);
  ASSERT_TRUE(vaultKey());
  // A key of 32 bytes takes 44 characters in Base64.
  EXPECT_EQ(vaultKey()->size(), 44);

  // Texts that are not two parts pass through; bytes that are not UTF-8 read as replacement characters.
  EXPECT_EQ(await(crypto().decryptText("plain text")), "plain text");
  EXPECT_EQ(await(crypto().decryptText("a:b:c")), "a:b:c");
  // The stored key is used to seal bytes by hand, because encryptText takes a QString and could
  // not produce data that is not UTF-8.
  const QByteArray key = QByteArray::fromBase64(vaultKey()->toLatin1());
  const QByteArray iv(16, '\x01');
  // The last byte, E9, is an accented letter in Latin-1 but an incomplete sequence in UTF-8. It
  // comes back as one replacement character while the three letters before it survive.
  const QString latin = QString::fromLatin1(iv.toBase64()) + ':' +
                        QString::fromLatin1(AesCtrTextCipher::seal(key, iv, QByteArray("caf\xe9", 4)).toBase64());
  EXPECT_EQ(await(crypto().decryptText(latin)), QString("caf") + QChar(0xFFFD));
  // A data part that is not whole blocks fails.
  const QString cut = QString::fromLatin1(iv.toBase64()) + ':' + QString::fromLatin1(QByteArray(15, 'x').toBase64());
  EXPECT_ANY_THROW(await(crypto().decryptText(cut)));
}

TEST_F(DocumentVaultTest, AnUploadSavesTheEncipheredPlaceholderExpiringAYearLater) {
  signIn();
  DocumentVaultPage* page = openVault();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->messageText(), "No documents — upload to encrypted vault");
  // The chosen category decides the title and the placeholder text of the upload, as no title is
  // typed.
  ASSERT_TRUE(page->categoryBox()->choose(nameOf(VaultDocCategory::studentAadhaar)));
  page->upload();
  // The upload runs on after the call returns, and the entry appears once the page's watched list
  // delivers it.
  ASSERT_TRUE(spinUntil([&] { return page->shownDocuments().size() == 1; }));
  EXPECT_EQ(snack(), "Document encrypted and saved");

  const VaultDocument saved = page->shownDocuments().front();
  EXPECT_EQ(saved.title, "Aadhaar");
  EXPECT_EQ(saved.category, VaultDocCategory::studentAadhaar);
  EXPECT_EQ(saved.version, 1);
  ASSERT_TRUE(saved.expiryDate);
  // The difference must be 365 days to the microsecond, so both dates have to come from one
  // reading of the clock.
  EXPECT_EQ(*saved.expiryDate - saved.uploadedAt, std::chrono::microseconds(365 * 24h));
  ASSERT_TRUE(saved.encryptedPath);
  // Despite its name, the field holds the enciphered text itself and not the place of a file.
  EXPECT_NE(*saved.encryptedPath, "Document content for Aadhaar");
  EXPECT_EQ(await(crypto().decryptText(*saved.encryptedPath)), "Document content for Aadhaar");

  ASSERT_TRUE(page->download(0));
  // The dialog opens only after the text has been deciphered, so it has to be waited for.
  ASSERT_TRUE(spinUntil([] { return openDialog("vaultDocument") != nullptr; }));
  EXPECT_EQ(openDialog("vaultDocument")->bodyText()->text(), "Document content for Aadhaar");
}

TEST_F(DocumentVaultTest, SearchFindsTitlesAndCategoryLabelsAndExpiringEntriesSaySo) {
  // The entries are uploaded three, two, one and zero hours ago, so the newest-first list is d, c,
  // b, a, the reverse of the order in which they are stored.
  const kit::LocalDateTime now = kit::LocalDateTime::now();
  putEntry("a", {.schoolId = "s1", .category = VaultDocCategory::studentAadhaar, .title = "Aadhaar",
                 .expiryDate = now + 10 * 24h, .uploadedAt = now - 3h});
  putEntry("b", {.schoolId = "s1", .category = VaultDocCategory::birthCertificate, .title = "Ravi's papers",
                 .expiryDate = now + 200 * 24h, .uploadedAt = now - 2h});
  putEntry("c", {.schoolId = "s1", .category = VaultDocCategory::auditReport, .title = "Audit 2025",
                 .expiryDate = now - 24h, .uploadedAt = now - 1h});
  putEntry("d", {.schoolId = "s1", .category = VaultDocCategory::teacherExperience, .title = "Meena",
                 .uploadedAt = now});
  signIn();
  DocumentVaultPage* page = openVault();
  ASSERT_NE(page, nullptr);
  const auto titles = [&] {
    QStringList out;
    for (const VaultDocument& d : page->shownDocuments()) out << d.title;
    return out;
  };
  EXPECT_EQ(titles(), (QStringList{"Meena", "Audit 2025", "Ravi's papers", "Aadhaar"}));
  // The audit report expired yesterday and Aadhaar has 10 days left, so both are marked. The birth
  // certificate has 200 days and is not.
  EXPECT_EQ(DocumentVaultPage::subtitleOf(page->shownDocuments()[1], now), "Audit Report · v1 · Expiring soon!");
  EXPECT_EQ(DocumentVaultPage::subtitleOf(page->shownDocuments()[3], now), "Aadhaar · v1 · Expiring soon!");
  EXPECT_EQ(DocumentVaultPage::subtitleOf(page->shownDocuments()[2], now), "Birth Certificate · v1");
  // The number in the tile's name is the row as shown, so row 1 is the expired audit report.
  auto* tile = page->findChild<AppListTile*>("vaultEntry:1");
  ASSERT_NE(tile, nullptr);
  EXPECT_EQ(tile->options().iconColor, CampusLook::vaultExpiring);

  // The search ignores case, as the typed text is in lower case and the title is not.
  page->searchField()->setText("aadh");
  EXPECT_EQ(titles(), QStringList{"Aadhaar"});
  // Neither title contains the word, so both entries are found through the labels of their
  // categories.
  page->searchField()->setText("certificate");
  EXPECT_EQ(titles(), (QStringList{"Meena", "Ravi's papers"}));
  // A search without results shows the same message as an empty vault.
  page->searchField()->setText("nothing like it");
  EXPECT_EQ(page->messageText(), "No documents — upload to encrypted vault");
}

// A store that cannot read the key, or cannot keep a new one, fails the upload with its reason: no entry,
// no new key. A damaged entry opens no dialog.
TEST_F(DocumentVaultTest, FailuresOfTheKeyOrTheCipherSaveNothingAndOpenNothing) {
  signIn();
  DocumentVaultPage* page = openVault();
  ASSERT_NE(page, nullptr);
  struct Case {
    const char* name;
    bool failRead;
  };
  for (const Case& c : {Case{"read fails", true}, Case{"write fails", false}}) {
    SCOPED_TRACE(c.name);
    // One fault is set and the other cleared in each round, so the message can be traced to a
    // single cause.
    store->failReads(c.failRead ? std::optional<QString>("keyring locked") : std::nullopt);
    store->failWrites(c.failRead ? std::nullopt : std::optional<QString>("disk full"));
    page->upload();
    ASSERT_TRUE(spinUntil([&] { return !snack().isEmpty(); }));
    EXPECT_TRUE(snack().contains(c.failRead ? "keyring locked" : "disk full")) << snack().toStdString();
    EXPECT_EQ(entries(), 0);
    // A failed read must not be taken for a missing key: a new key in its place would leave
    // entries enciphered under the old one unreadable.
    EXPECT_EQ(vaultKey(), std::nullopt);
    // The message is closed so that the wait in the next round, or the one after the loop, is not
    // met by an old one.
    AppSnackBar::current(window.get())->close();
  }
  // The store works again from here, so the failure below comes from the damaged entry alone.
  store->failReads(std::nullopt);
  store->failWrites(std::nullopt);

  // The IV has its full 16 bytes, but the data has 20, which is not a whole number of blocks. The
  // page is already open and picks the entry up through its watched list.
  putEntry("cut", {.schoolId = "s1", .title = "Cut",
                   .encryptedPath = QString::fromLatin1(QByteArray(16, '\x01').toBase64()) + ":" +
                                    QString::fromLatin1(QByteArray(20, 'x').toBase64()),
                   .uploadedAt = kit::LocalDateTime::now()});
  ASSERT_TRUE(spinUntil([&] { return page->shownDocuments().size() == 1; }));
  // The call reports only that the download has started. The failure arrives later as a message,
  // and no dialog may open.
  ASSERT_TRUE(page->download(0));
  ASSERT_TRUE(spinUntil([&] { return !snack().isEmpty(); }));
  EXPECT_EQ(openDialog("vaultDocument"), nullptr);
}

}  // namespace
