// SHA-256 (FIPS 180-4) of a file or of bytes in memory. Our own, so that
// metprep loads no crypto library at its start for the one digest it needs.
#include "metcore/sha256.h"

#include <fcntl.h>
#include <unistd.h>
#if defined(__x86_64__)
#include <cpuid.h>
#include <immintrin.h>
#endif

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>

namespace metcore {

namespace {

// The first 32 bits of the fractional parts of the cube roots of the first
// 64 primes.
constexpr std::array<std::uint32_t, 64> kRound{
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

// `n` must lie between 1 and 31, since a shift by 32 is undefined; the calls here use 2 to 25.
constexpr std::uint32_t Rotate(std::uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

using Compressor = void (*)(std::array<std::uint32_t, 8>&, const unsigned char*, std::size_t);

// The 64 rounds over `blocks` blocks of 64 bytes, in plain code.
void CompressPlain(std::array<std::uint32_t, 8>& state, const unsigned char* block, std::size_t blocks) {
  for (; blocks > 0; --blocks, block += 64) {
    std::uint32_t w[64];
    for (int t = 0; t < 16; ++t) {
      // The message is big-endian: bytes 01 02 03 04 make 0x01020304. Each byte is widened to
      // unsigned before its shift, because as an int a byte of 0x80 or more would run into the
      // sign bit.
      w[t] = static_cast<std::uint32_t>(block[4 * t]) << 24 | static_cast<std::uint32_t>(block[4 * t + 1]) << 16 |
             static_cast<std::uint32_t>(block[4 * t + 2]) << 8 | static_cast<std::uint32_t>(block[4 * t + 3]);
    }
    // The 16 message words are stretched to 64, each from four earlier ones: w[16] comes from
    // w[0], w[1], w[9] and w[14]. The sums wrap at 32 bits, as the standard requires.
    for (int t = 16; t < 64; ++t) {
      const std::uint32_t s0 = Rotate(w[t - 15], 7) ^ Rotate(w[t - 15], 18) ^ (w[t - 15] >> 3);
      const std::uint32_t s1 = Rotate(w[t - 2], 17) ^ Rotate(w[t - 2], 19) ^ (w[t - 2] >> 10);
      w[t] = w[t - 16] + s0 + w[t - 7] + s1;
    }
    std::uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    std::uint32_t e = state[4], f = state[5], g = state[6], h = state[7];
    for (int t = 0; t < 64; ++t) {
      // The last bracket picks the bit of f where e has a 1, and the bit of g where it has a 0.
      const std::uint32_t t1 = h + (Rotate(e, 6) ^ Rotate(e, 11) ^ Rotate(e, 25)) + ((e & f) ^ (~e & g)) +
                               kRound[static_cast<std::size_t>(t)] + w[t];
      // The last bracket is the majority of a, b and c, bit by bit.
      const std::uint32_t t2 = (Rotate(a, 2) ^ Rotate(a, 13) ^ Rotate(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
      // The words move down one place, from h upwards, so that each is read before it is
      // overwritten; e and a take in the new sums.
      h = g;
      g = f;
      f = e;
      e = d + t1;
      d = c;
      c = b;
      b = a;
      a = t1 + t2;
    }
    // The block's result is added to the state it began with, which chains the blocks together.
    state[0] += a, state[1] += b, state[2] += c, state[3] += d;
    state[4] += e, state[5] += f, state[6] += g, state[7] += h;
  }
}

#if defined(__x86_64__)
// The same rounds with the processor's SHA instructions, which take the
// state as the words ABEF and CDGH and do two rounds an instruction; the
// message words are made four at a time, W[t..t+3] from the four before.
__attribute__((target("sha,sse4.1,ssse3"))) void CompressWithShaInstructions(std::array<std::uint32_t, 8>& state,
                                                                             const unsigned char* block,
                                                                             std::size_t blocks) {
  // Reverses the bytes within each 32-bit word, as the message is big-endian and the processor
  // little-endian.
  const __m128i byte_order = _mm_set_epi64x(0x0c0d0e0f08090a0bULL, 0x0405060700010203ULL);
  __m128i abcd = _mm_loadu_si128(reinterpret_cast<const __m128i*>(state.data()));
  __m128i efgh = _mm_loadu_si128(reinterpret_cast<const __m128i*>(state.data() + 4));
  // The notes beside these steps list the words from the lowest lane up. The round instruction
  // wants A and C in the highest lanes, hence the reordering here and its reverse after the loop.
  abcd = _mm_shuffle_epi32(abcd, 0xB1);                 // B A D C
  efgh = _mm_shuffle_epi32(efgh, 0x1B);                 // H G F E
  __m128i abef = _mm_alignr_epi8(abcd, efgh, 8);         // F E B A
  __m128i cdgh = _mm_blend_epi16(efgh, abcd, 0xF0);      // H G D C
  for (; blocks > 0; --blocks, block += 64) {
    // Kept to be added back after the 64 rounds, as the plain code does with `state`.
    const __m128i abef_before = abef;
    const __m128i cdgh_before = cdgh;
    __m128i words[4];
    for (int g = 0; g < 16; ++g) {
      // `words` is a ring of the last four groups. From group 4 on, `w` still holds the words of
      // 16 places before, which the recurrence needs, until it is overwritten.
      __m128i& w = words[g % 4];
      if (g < 4) {
        w = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 16 * g)), byte_order);
      } else {
        const __m128i& previous = words[(g + 3) % 4];
        // msg1 adds s0 to the words 16 back, and alignr picks the words 7 back across two groups.
        // For g = 4 these are W[0..3] with s0 of W[1..4], plus W[9..12].
        const __m128i sum = _mm_add_epi32(_mm_sha256msg1_epu32(w, words[(g + 1) % 4]),
                                          _mm_alignr_epi8(previous, words[(g + 2) % 4], 4));
        // Adds s1 of the words 2 back. The last two of the four depend on the first two made here,
        // which the instruction handles itself.
        w = _mm_sha256msg2_epu32(sum, previous);
      }
      __m128i terms = _mm_add_epi32(w, _mm_loadu_si128(reinterpret_cast<const __m128i*>(kRound.data() + 4 * g)));
      // Two rounds give a new ABEF, and the old ABEF serves as the new CDGH. The result therefore
      // goes into the other variable, and after the second call both names are right again.
      cdgh = _mm_sha256rnds2_epu32(cdgh, abef, terms);
      // The round instruction reads only the two lowest words, so the upper two are moved down for
      // the next two rounds.
      terms = _mm_shuffle_epi32(terms, 0x0E);
      abef = _mm_sha256rnds2_epu32(abef, cdgh, terms);
    }
    abef = _mm_add_epi32(abef, abef_before);
    cdgh = _mm_add_epi32(cdgh, cdgh_before);
  }
  // Undoes the reordering: the two stores below write A B C D and then E F G H, the order that
  // `state` has outside this function.
  const __m128i feba = _mm_shuffle_epi32(abef, 0x1B);
  const __m128i dchg = _mm_shuffle_epi32(cdgh, 0xB1);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(state.data()), _mm_blend_epi16(feba, dchg, 0xF0));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(state.data() + 4), _mm_alignr_epi8(dchg, feba, 8));
}

bool HasShaInstructions() {
  unsigned a = 0, b = 0, c = 0, d = 0;
  if (__get_cpuid(1, &a, &b, &c, &d) == 0) return false;
  // Worked out before the second query, which overwrites the same four variables.
  const bool ssse3_and_sse41 = (c & bit_SSSE3) != 0 && (c & bit_SSE4_1) != 0;
  if (__get_cpuid_count(7, 0, &a, &b, &c, &d) == 0) return false;
  // All the extensions named in the function's target attribute must be there, or the processor
  // would stop at an unknown instruction.
  return ssse3_and_sse41 && (b & bit_SHA) != 0;
}

const Compressor kCompress = HasShaInstructions() ? CompressWithShaInstructions : CompressPlain;
#else
const Compressor kCompress = CompressPlain;
#endif

// The running digest: the state words, the partial block and the length.
class Digest {
 public:
  explicit Digest(Compressor compress = kCompress) : compress_(compress) {}

  // Between calls fewer than 64 bytes wait in block_. With 60 waiting, 100 more are split into 4
  // that complete the block, 64 compressed directly and 32 kept.
  void Add(const unsigned char* bytes, std::size_t size) {
    length_ += size;
    if (filled_ > 0) {
      const std::size_t take = std::min(size, block_.size() - filled_);
      std::memcpy(block_.data() + filled_, bytes, take);
      filled_ += take;
      bytes += take;
      size -= take;
      if (filled_ < block_.size()) return;
      compress_(state_, block_.data(), 1);
      filled_ = 0;
    }
    // Whole blocks are compressed from the caller's memory without a copy; for fewer than 64 bytes
    // the count is 0 and the state stays as it is.
    compress_(state_, bytes, size / 64);
    bytes += size / 64 * 64;
    size %= 64;
    std::memcpy(block_.data(), bytes, size);
    filled_ = size;
  }

  // Ends the digest: the padding goes through Add into the state, so call it once and add nothing
  // afterwards.
  std::string Hex() {
    // Taken before the padding, which Add also counts in length_.
    const std::uint64_t bits = length_ * 8;
    static constexpr unsigned char kPad[64] = {0x80};
    // Pads with 0x80 and zeros until 56 bytes of a block are filled, leaving 8 for the length.
    // With 3 waiting it adds 53; with 56 there is no room left, so it adds 64 and runs into
    // another block.
    Add(kPad, filled_ < 56 ? 56 - filled_ : 120 - filled_);
    unsigned char size[8];
    // Highest byte first: a 3-byte message has 24 bits, so the last byte is 0x18 and the others
    // are 0.
    for (int i = 0; i < 8; ++i) size[i] = static_cast<unsigned char>(bits >> (56 - 8 * i));
    Add(size, sizeof size);
    static constexpr char kHex[] = "0123456789abcdef";
    std::string hex(64, '0');
    for (std::size_t i = 0; i < 8; ++i) {
      // The highest four bits of each word come first, so the text reads as the big-endian digest.
      for (std::size_t nibble = 0; nibble < 8; ++nibble) hex[8 * i + nibble] = kHex[(state_[i] >> (28 - 4 * nibble)) & 0xF];
    }
    return hex;
  }

 private:
  // The first 32 bits of the fractional parts of the square roots of the
  // first 8 primes.
  std::array<std::uint32_t, 8> state_{0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                      0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
  Compressor compress_;
  std::array<unsigned char, 64> block_{};
  std::size_t filled_ = 0;
  std::uint64_t length_ = 0;
};

}  // namespace

std::optional<std::string> FileSha256(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  Digest digest;
  // 65536 bytes are 1024 whole blocks, so full reads pass through Add without waiting in block_.
  unsigned char buffer[1 << 16];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      ::close(fd);
      // A read error gives no digest rather than that of the part read. A folder ends here too: it
      // can be opened, but not read.
      return std::nullopt;
    }
    if (got == 0) break;
    digest.Add(buffer, static_cast<std::size_t>(got));
  }
  ::close(fd);
  return digest.Hex();
}

std::string Sha256(std::string_view bytes) {
  Digest digest;
  digest.Add(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  return digest.Hex();
}

}  // namespace metcore

namespace metcore {

std::string Sha256WithPlainCode(std::string_view bytes) {
  // Only the compression differs; buffering, padding and hex text are the same code as in Sha256.
  Digest digest(CompressPlain);
  digest.Add(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  return digest.Hex();
}

}  // namespace metcore
