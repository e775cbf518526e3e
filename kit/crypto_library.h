// The functions of libcrypto (OpenSSL) that we call, from the library opened on first use
// (kit/system_library.h): kit::libcrypto().RAND_bytes(...).
#pragma once

#include "kit/system_library.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

// clang-format off
#define KIT_CRYPTO_FUNCTIONS(X)                                                                    \
  X(CRYPTO_memcmp) X(EVP_CIPHER_CTX_ctrl) X(EVP_CIPHER_CTX_free) X(EVP_CIPHER_CTX_new)             \
  X(EVP_DecryptFinal_ex) X(EVP_DecryptInit_ex) X(EVP_DecryptUpdate) X(EVP_DigestFinal_ex)          \
  X(EVP_DigestInit_ex) X(EVP_DigestUpdate) X(EVP_EncryptFinal_ex) X(EVP_EncryptInit_ex)            \
  X(EVP_EncryptInit_ex2) X(EVP_EncryptUpdate) X(EVP_MD_CTX_free) X(EVP_MD_CTX_new)                 \
  X(EVP_aes_256_ctr) X(EVP_aes_256_gcm) X(EVP_sha256) X(HMAC) X(OPENSSL_cleanse)                   \
  X(PKCS5_PBKDF2_HMAC) X(RAND_bytes)
// clang-format on

namespace kit {

struct CryptoLibrary {
  KIT_CRYPTO_FUNCTIONS(KIT_SYSTEM_FUNCTION_MEMBER)
};

const CryptoLibrary& libcrypto();

}  // namespace kit
