/*
 * Runs the settings service and the credential vault against one in-memory secure store, so that
 * what either of them writes can be read straight from the store's values. The Gemini key is
 * looked up in the secure store first; a copy in the settings box is used only when the store has
 * none, and is then moved. The store is made to fail on demand, and passing std::nullopt to
 * failReads ends the read failure.
 */
#include "core/auth/services/pin_auth_service.h"
#include "core/security/secure_settings_service.h"
#include "core/security/secure_store_provider.h"

#include "support/app_fixture.h"

using lumora::test::await;

namespace {

class SecureSettingsTest : public lumora::test::BoxesFixture {
 protected:
  // Must stay above the two services: members are initialised in declaration order, and both
  // constructors take this pointer.
  std::shared_ptr<kit::MemorySecureStore> store = std::make_shared<kit::MemorySecureStore>();
  SecureSettingsService service{store};
  PinAuthService vault{store};
};

}  // namespace

TEST_F(SecureSettingsTest, GeminiKeyInTheSettingsBoxMovesOnceIntoTheSecureStore) {
  settings().put("gemini_api_key", "AIza-old");
  EXPECT_EQ(await(service.getGeminiApiKey()), "AIza-old");
  EXPECT_FALSE(settings().contains("gemini_api_key"));
  EXPECT_EQ(store->values().at("gemini_api_key"), "AIza-old");
  settings().put("gemini_api_key", "stale-copy");  // the secure copy wins from now on
  EXPECT_EQ(await(service.getGeminiApiKey()), "AIza-old");
}

TEST_F(SecureSettingsTest, AFailedReadNeverMovesOrReplacesTheKey) {
  settings().put("gemini_api_key", "AIza-old");
  // A failed read does not prove that the key is absent. Moving the old copy now could overwrite a
  // key the store holds but cannot give, so the getter answers "" and leaves the box as it is.
  store->failReads("keyring locked");
  EXPECT_EQ(await(service.getGeminiApiKey()), "");
  EXPECT_TRUE(settings().contains("gemini_api_key"));
  EXPECT_EQ(await(service.readSecure("sync_queue_aes_key")), std::nullopt);
  // readSecure folds an error and an absent key into nullopt; callers that must tell the two apart
  // need readSecureChecked.
  EXPECT_EQ(await(service.readSecureChecked("sync_queue_aes_key")).status, kit::SecureResult::Status::Error);
  store->failReads(std::nullopt);
  EXPECT_EQ(await(service.readSecureChecked("sync_queue_aes_key")).status, kit::SecureResult::Status::Absent);
}

TEST_F(SecureSettingsTest, SavedKeyIsTrimmedAndEmptyMeansNone) {
  await(service.saveGeminiApiKey("  AIza-new \n"));
  EXPECT_EQ(await(service.getGeminiApiKey()), "AIza-new");
  await(service.saveGeminiApiKey("   "));
  EXPECT_EQ(await(service.getGeminiApiKey()), "");
  store->failWrites("denied");
  await(service.saveGeminiApiKey("x"));  // swallowed
}

TEST_F(SecureSettingsTest, ModelNameDefaultsUnlessAStoredText) {
  EXPECT_EQ(service.selectedGeminiModel(), "gemini-2.5-flash");
  // A stored number is not turned into the text "7"; it counts as no choice.
  settings().put("selected_gemini_model", 7);
  EXPECT_EQ(service.selectedGeminiModel(), "gemini-2.5-flash");
  settings().put("selected_gemini_model", "gemini-pro");
  EXPECT_EQ(service.selectedGeminiModel(), "gemini-pro");
  kit::BoxStore::instance().closeAll();
  EXPECT_EQ(service.selectedGeminiModel(), "gemini-2.5-flash");
}

TEST_F(SecureSettingsTest, VaultGivesOnlyCompletePairs) {
  EXPECT_FALSE(await(vault.readCredentials()).has_value());
  await(vault.saveCredentials("a@b.in", "secret"));
  auto pair = await(vault.readCredentials());
  ASSERT_TRUE(pair.has_value());
  EXPECT_EQ(pair->email, "a@b.in");
  EXPECT_EQ(pair->password, "secret");

  // An empty password makes the pair incomplete, though the email is still stored.
  await(store->write("saved_login_password", ""));
  EXPECT_FALSE(await(vault.readCredentials()).has_value());
  store->failReads("locked");
  EXPECT_FALSE(await(vault.readCredentials()).has_value());
  store->failReads(std::nullopt);
  await(vault.clearCredentials());
  EXPECT_TRUE(store->values().empty());
}

TEST(ConstantTimeEquals, ComparesWholeTexts) {
  EXPECT_TRUE(constantTimeEquals("", ""));
  EXPECT_TRUE(constantTimeEquals("पासवर्ड", "पासवर्ड"));
  EXPECT_FALSE(constantTimeEquals("secret", "secreT"));
  // A trailing space counts, so texts of different length are never equal even when one starts
  // with the other.
  EXPECT_FALSE(constantTimeEquals("secret", "secret "));
}
