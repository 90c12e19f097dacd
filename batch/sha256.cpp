// File digests through OpenSSL's libcrypto.
#include "batch/sha256.h"

#include <openssl/evp.h>

#include <cstdio>
#include <memory>

namespace batch {

namespace {

// Each byte gives two digits, high half first, so 0x0F becomes "0f" with its leading zero.
// SHA-256's 32 bytes thus give the 64 digits that ParseSummary insists on.
std::string Hex(const unsigned char* digest, unsigned int length) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  for (unsigned int i = 0; i < length; ++i) {
    hex += kHex[digest[i] >> 4];
    hex += kHex[digest[i] & 0xF];
  }
  return hex;
}

}  // namespace

std::optional<std::string> FileSha256(const std::string& path) {
  // Both handles are owned from the start, so each early return below closes the file and frees
  // the context.
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), std::fclose);
  if (!file) return std::nullopt;
  std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  if (!context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1) return std::nullopt;
  unsigned char buffer[1 << 16];
  for (;;) {
    const std::size_t got = std::fread(buffer, 1, sizeof buffer, file.get());
    if (got > 0 && EVP_DigestUpdate(context.get(), buffer, got) != 1) return std::nullopt;
    // A short read means either the end of the file or an error; without the ferror check, a file
    // that failed halfway would get the digest of its first part. A file of exactly 65536 bytes
    // takes a second read, which gets 0 bytes and ends the loop.
    if (got < sizeof buffer) {
      if (std::ferror(file.get())) return std::nullopt;
      break;
    }
  }
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_DigestFinal_ex(context.get(), digest, &length) != 1) return std::nullopt;
  return Hex(digest, length);
}

std::string Sha256(std::string_view bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr) != 1) return "";
  return Hex(digest, length);
}

}  // namespace batch
