/*
 * Checks the sealing of sync payloads: AES-256 in counter mode over padded text, and the checksum
 * taken of the plain text. Results are compared with published vectors and with keystream blocks
 * computed here straight from OpenSSL, so an error shared by seal and open cannot hide behind a
 * round trip. The last cases feed in damaged input and expect an error instead of bytes.
 */
#include "core/sync/sync_payload_crypto.h"

#include <gtest/gtest.h>

#include <openssl/evp.h>

namespace {

QByteArray hex(const char* text) {
  return QByteArray::fromHex(text);
}

// One block of AES-256 by itself: the keystream block of a given counter value.
QByteArray aesBlock(const QByteArray& key, const QByteArray& block) {
  // ECB on a single block is the bare cipher, which is what counter mode applies to each counter
  // value. Padding is turned off so that 16 bytes in give exactly 16 out, with no final call
  // needed; the buffer has a spare block and is cut to the count written.
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  QByteArray out(32, '\0');
  int n = 0;
  EVP_EncryptInit_ex2(ctx, EVP_aes_256_ecb(), reinterpret_cast<const unsigned char*>(key.constData()),
                      nullptr, nullptr);
  EVP_CIPHER_CTX_set_padding(ctx, 0);
  EVP_EncryptUpdate(ctx, reinterpret_cast<unsigned char*>(out.data()), &n,
                    reinterpret_cast<const unsigned char*>(block.constData()), 16);
  EVP_CIPHER_CTX_free(ctx);
  out.resize(n);
  return out;
}

// Takes a by value and overwrites that copy. b must be at least as long as a.
QByteArray xorBytes(QByteArray a, const QByteArray& b) {
  for (qsizetype i = 0; i < a.size(); ++i) a[i] = static_cast<char>(a[i] ^ b[i]);
  return a;
}

const QByteArray kNistKey = hex("603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4");

TEST(SyncPayloadCryptoTest, CounterModeMatchesTheStandardVectorAndAddsAFullPadBlock) {
  // NIST SP 800-38A, F.5.5 (CTR-AES256.Encrypt), blocks 1 and 2.
  const QByteArray iv = hex("f0f1f2f3f4f5f6f7f8f9fafbfcfdfeff");
  const QByteArray plain = hex("6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51");
  const QByteArray sealed = SyncPayloadCrypto::seal(kNistKey, iv, plain);
  // The 32 plain bytes already fill two blocks, so padding adds a third: 48 in total. The
  // published vector has no padding, hence the comparison of just the first 32 bytes.
  ASSERT_EQ(sealed.size(), 48);
  EXPECT_EQ(sealed.left(32).toHex(), "601ec313775789a5b7a7f504bbf3d228f443e3ca4d62b59aca84e990cacaf5c5");
  EXPECT_EQ(SyncPayloadCrypto::open(kNistKey, iv, sealed), plain);
}

TEST(SyncPayloadCryptoTest, TheWholeBlockCountsUpBigEndian) {
  struct Row {
    const char* iv;
    const char* next;
  };
  const Row rows[] = {
      {"0000000000000000ffffffffffffffff", "00000000000000010000000000000000"},  // carries past 64 bits
      {"ffffffffffffffffffffffffffffffff", "00000000000000000000000000000000"},  // wraps around
      {"000000000000000000000000000000fe", "000000000000000000000000000000ff"},
  };
  // Both blocks hold the same text, so a difference between their sealed forms comes from the
  // counter alone.
  const QByteArray plain(32, 'a');
  for (const Row& row : rows) {
    SCOPED_TRACE(row.iv);
    const QByteArray sealed = SyncPayloadCrypto::seal(kNistKey, hex(row.iv), plain);
    EXPECT_EQ(sealed.mid(0, 16), xorBytes(plain.left(16), aesBlock(kNistKey, hex(row.iv))));
    EXPECT_EQ(sealed.mid(16, 16), xorBytes(plain.left(16), aesBlock(kNistKey, hex(row.next))));
  }
}

TEST(SyncPayloadCryptoTest, PaddingAlwaysAddsOneToSixteenBytes) {
  const QByteArray iv(16, '\x07');
  // Runs past two block boundaries: 0 and 15 bytes seal to 16, 16 bytes to 32, and 33 bytes to 48.
  for (int n = 0; n <= 33; ++n) {
    const QByteArray plain(n, 'x');
    const QByteArray sealed = SyncPayloadCrypto::seal(kNistKey, iv, plain);
    EXPECT_EQ(sealed.size(), (n / 16 + 1) * 16) << n;
    EXPECT_EQ(SyncPayloadCrypto::open(kNistKey, iv, sealed), plain) << n;
  }
}

TEST(SyncPayloadCryptoTest, OpenRefusesWhatSealCannotHaveMade) {
  const QByteArray iv(16, '\x01');
  const QByteArray sealed = SyncPayloadCrypto::seal(kNistKey, iv, "{\"a\":1}");
  QByteArray badPad = sealed;
  // In counter mode a flipped cipher bit flips the same plain bit and nothing else, so the pad can
  // be edited without the key. The 7-byte text carries nine pad bytes of 9; changing the last to 8
  // leaves the others disagreeing with it.
  badPad[badPad.size() - 1] = static_cast<char>(badPad.back() ^ 0x01);  // the pad byte 9 turns into 8
  QByteArray zeroPad = sealed;
  zeroPad[zeroPad.size() - 1] = static_cast<char>(zeroPad.back() ^ 0x09);  // pad byte 0
  // Besides the bad pads, these are lengths that padding cannot yield: 0, 15 and 17 bytes.
  for (const QByteArray& cipher : {QByteArray(), sealed.left(15), sealed + "x", badPad, zeroPad}) {
    EXPECT_THROW(SyncPayloadCrypto::open(kNistKey, iv, cipher), SyncPayloadError)
        << cipher.toHex().toStdString();
  }
  EXPECT_THROW(SyncPayloadCrypto::open(kNistKey.left(16), iv, sealed), SyncPayloadError);
  EXPECT_THROW(SyncPayloadCrypto::open(kNistKey, iv.left(12), sealed), SyncPayloadError);
}

TEST(SyncPayloadCryptoTest, ChecksumIsTheSha256OfTheUtf8Text) {
  EXPECT_EQ(SyncPayloadCrypto::checksumOf(""),
            "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  // Text outside ASCII pins the encoding, since hashing its UTF-16 form would give another digest.
  EXPECT_EQ(SyncPayloadCrypto::checksumOf("नमस्ते"),
            "ddb08d77c2d511947652161b35987022711aa216387b041dd459a03eb66a8304");
}

}  // namespace
