/*
 * Computes a CRC-32 over a byte range by one of three routes that agree on the result, picked by
 * input length and by what the processor supports. The two folding routes shrink the input to a
 * 16-byte block with the same remainder, then hand that block and the leftover bytes to the table
 * loop. The update functions work on the raw register; the two public functions start it at all
 * ones and complement the end value, so empty input gives 0. Tables and folding constants are
 * constexpr, so no set-up call is needed.
 */
#include "shared/local/box_crc.h"

#include <QtEndian>

#include <array>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define BOX_CRC_CLMUL 1
#endif

namespace BoxCrc {
namespace {

// Bit 0 holds the coefficient of x^31 and bit 31 that of x^0; the x^32 term is implied by the bit
// shifted out.
constexpr quint32 reflectedPolynomial = 0xEDB88320u;

using Table = std::array<std::array<quint32, 256>, 8>;

// tables[0][b] is the register after byte b alone, and tables[k][b] the register after b followed
// by k zero bytes. For b = 0x80, seven shifts bring the set bit down to bit 0 and the eighth
// replaces it with the polynomial, so tables[0][0x80] is 0xEDB88320.
constexpr Table makeTables()
{
    Table tables{};
    for (quint32 byte = 0; byte < 256; ++byte) {
        quint32 crc = byte;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ ((crc & 1u) ? reflectedPolynomial : 0u);
        tables[0][byte] = crc;
    }
    for (quint32 byte = 0; byte < 256; ++byte) {
        for (std::size_t slice = 1; slice < 8; ++slice)
            tables[slice][byte] = (tables[slice - 1][byte] >> 8) ^ tables[0][tables[slice - 1][byte] & 0xFFu];
    }
    return tables;
}

constexpr Table tables = makeTables();

// Runs the register over the bytes, eight at a time (no pre- or post-inversion).
quint32 updatePortable(quint32 crc, const uchar *data, std::size_t size)
{
    // The register only reaches the first four bytes, so it is mixed into low alone. The first
    // byte has seven more behind it and uses table 7, the last has none and uses table 0; the
    // eight results add up by xor.
    while (size >= 8) {
        quint32 low;
        quint32 high;
        std::memcpy(&low, data, 4);
        std::memcpy(&high, data + 4, 4);
        low = qFromLittleEndian(low) ^ crc;
        high = qFromLittleEndian(high);
        crc = tables[7][low & 0xFFu] ^ tables[6][(low >> 8) & 0xFFu] ^ tables[5][(low >> 16) & 0xFFu] ^
              tables[4][low >> 24] ^ tables[3][high & 0xFFu] ^ tables[2][(high >> 8) & 0xFFu] ^
              tables[1][(high >> 16) & 0xFFu] ^ tables[0][high >> 24];
        data += 8;
        size -= 8;
    }
    // The last 0 to 7 bytes go one at a time, which also makes the function work for short and
    // empty input.
    while (size--)
        crc = (crc >> 8) ^ tables[0][(crc ^ *data++) & 0xFFu];
    return crc;
}

#ifdef BOX_CRC_CLMUL

// x^exponent mod P, as the 64-bit operand of a reflected carry-less multiply
// (the coefficient of x^d sits at bit 63 - d).
constexpr quint64 foldConstant(int exponent)
{
    // Bit 32 stands for x^32, so the xor below clears it and the remainder stays within 32 bits.
    // With exponent 32 the loop ends on 0x04C11DB7.
    constexpr quint64 polynomial = 0x104C11DB7ull;
    quint64 remainder = 1;
    for (int i = 0; i < exponent; ++i) {
        remainder <<= 1;
        if (remainder & (1ull << 32))
            remainder ^= polynomial;
    }
    quint64 operand = 0;
    for (int d = 0; d < 32; ++d) {
        if (remainder & (1ull << d))
            operand |= 1ull << (63 - d);
    }
    return operand;
}

// A 128-bit block B = L·x^64 + H (L the low quadword, holding the higher
// degrees) moved D bits further along: L·x^(64+D) + H·x^D. The reflected
// multiply adds one factor x, hence the exponents 63 + D and D - 1.
constexpr quint64 fold512High = foldConstant(63 + 512);
constexpr quint64 fold512Low = foldConstant(512 - 1);
constexpr quint64 fold128High = foldConstant(63 + 128);
constexpr quint64 fold128Low = foldConstant(128 - 1);

// Selector 0x00 multiplies the two low quadwords and 0x11 the two high ones, so a constants
// register must hold the High constant in its low half. The target attribute lets the compiler
// emit these instructions whatever the build flags, so callers have to check the processor first.
__attribute__((target("pclmul,sse2"))) inline __m128i fold(__m128i block, __m128i constants)
{
    return _mm_xor_si128(_mm_clmulepi64_si128(block, constants, 0x00), _mm_clmulepi64_si128(block, constants, 0x11));
}

__attribute__((target("pclmul,sse2"))) inline __m128i load(const uchar *data)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i *>(data));
}

// Folds the input four blocks at a time down to one block congruent to it,
// then finishes with the table. Needs at least 64 bytes.
__attribute__((target("pclmul,sse2"))) quint32 updateClmul(quint32 crc, const uchar *data, std::size_t size)
{
    // The intrinsic takes the high quadword first, hence Low before High.
    const __m128i by512 = _mm_set_epi64x(qint64(fold512Low), qint64(fold512High));
    const __m128i by128 = _mm_set_epi64x(qint64(fold128Low), qint64(fold128High));

    // Mixing the register into the first four bytes has the same effect as starting the table loop
    // with it.
    __m128i x0 = _mm_xor_si128(load(data), _mm_cvtsi32_si128(int(crc)));
    __m128i x1 = load(data + 16);
    __m128i x2 = load(data + 32);
    __m128i x3 = load(data + 48);
    data += 64;
    size -= 64;
    while (size >= 64) {
        x0 = _mm_xor_si128(fold(x0, by512), load(data));
        x1 = _mm_xor_si128(fold(x1, by512), load(data + 16));
        x2 = _mm_xor_si128(fold(x2, by512), load(data + 32));
        x3 = _mm_xor_si128(fold(x3, by512), load(data + 48));
        data += 64;
        size -= 64;
    }
    // Neighbouring blocks lie 128 bits apart, so each is folded onto the next one, in input order.
    // From 300 bytes, 236 remain after the first load and 44 after three rounds; the loop below
    // takes 32 of them and leaves 12 for the table.
    x1 = _mm_xor_si128(fold(x0, by128), x1);
    x2 = _mm_xor_si128(fold(x1, by128), x2);
    x3 = _mm_xor_si128(fold(x2, by128), x3);
    while (size >= 16) {
        x3 = _mm_xor_si128(fold(x3, by128), load(data));
        data += 16;
        size -= 16;
    }
    uchar folded[16];
    _mm_storeu_si128(reinterpret_cast<__m128i *>(folded), x3);
    // The register starts at 0 here because its initial value already went into the first block.
    return updatePortable(updatePortable(0, folded, sizeof folded), data, size);
}

// The same folding, four blocks to a 512-bit register, 256 bytes a round.
// Needs at least 256 bytes.
__attribute__((target("avx512f,avx512vl,vpclmulqdq,pclmul"))) inline __m512i fold(__m512i block, __m512i constants)
{
    return _mm512_xor_si512(_mm512_clmulepi64_epi128(block, constants, 0x00),
                            _mm512_clmulepi64_epi128(block, constants, 0x11));
}

__attribute__((target("avx512f,avx512vl,vpclmulqdq,pclmul"))) inline __m512i load512(const uchar *data)
{
    return _mm512_loadu_si512(data);
}

__attribute__((target("avx512f,avx512vl,vpclmulqdq,pclmul"))) quint32 updateWide(quint32 crc, const uchar *data,
                                                                                 std::size_t size)
{
    constexpr quint64 fold2048High = foldConstant(63 + 2048);
    constexpr quint64 fold2048Low = foldConstant(2048 - 1);
    const auto h2048 = qint64(fold2048High), l2048 = qint64(fold2048Low);
    const auto h512 = qint64(fold512High), l512 = qint64(fold512Low);
    const __m512i by2048 = _mm512_set_epi64(l2048, h2048, l2048, h2048, l2048, h2048, l2048, h2048);
    const __m512i by512 = _mm512_set_epi64(l512, h512, l512, h512, l512, h512, l512, h512);
    const __m128i by128 = _mm_set_epi64x(qint64(fold128Low), qint64(fold128High));

    // The zero extension clears the other three lanes, so the register touches the first four
    // bytes and nothing else.
    __m512i x0 = _mm512_xor_si512(load512(data), _mm512_zextsi128_si512(_mm_cvtsi32_si128(int(crc))));
    __m512i x1 = load512(data + 64);
    __m512i x2 = load512(data + 128);
    __m512i x3 = load512(data + 192);
    data += 256;
    size -= 256;
    while (size >= 256) {
        x0 = _mm512_xor_si512(fold(x0, by2048), load512(data));
        x1 = _mm512_xor_si512(fold(x1, by2048), load512(data + 64));
        x2 = _mm512_xor_si512(fold(x2, by2048), load512(data + 128));
        x3 = _mm512_xor_si512(fold(x3, by2048), load512(data + 192));
        data += 256;
        size -= 256;
    }
    // Each register now holds 64 bytes of input, so neighbours are 512 bits apart.
    x1 = _mm512_xor_si512(fold(x0, by512), x1);
    x2 = _mm512_xor_si512(fold(x1, by512), x2);
    x3 = _mm512_xor_si512(fold(x2, by512), x3);
    while (size >= 64) {
        x3 = _mm512_xor_si512(fold(x3, by512), load512(data));
        data += 64;
        size -= 64;
    }
    // The four lanes, first to last, down to one block.
    uchar lanes[64];
    _mm512_storeu_si512(lanes, x3);
    __m128i x = load(lanes);
    for (int lane = 1; lane < 4; ++lane)
        x = _mm_xor_si128(fold(x, by128), load(lanes + 16 * lane));
    while (size >= 16) {
        x = _mm_xor_si128(fold(x, by128), load(data));
        data += 16;
        size -= 16;
    }
    uchar folded[16];
    _mm_storeu_si128(reinterpret_cast<__m128i *>(folded), x);
    return updatePortable(updatePortable(0, folded, sizeof folded), data, size);
}

bool hasClmul()
{
    static const bool supported = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse2");
    return supported;
}

// Includes hasClmul() because updateWide() ends with the 128-bit fold as well. The result is
// worked out on the first call and kept.
bool hasWideClmul()
{
    static const bool supported = __builtin_cpu_supports("vpclmulqdq") && __builtin_cpu_supports("avx512f") &&
                                  __builtin_cpu_supports("avx512vl") && hasClmul();
    return supported;
}

#endif

} // namespace

quint32 checksumPortable(const char *data, qsizetype size)
{
    return ~updatePortable(0xFFFFFFFFu, reinterpret_cast<const uchar *>(data), std::size_t(size));
}

quint32 checksum(const char *data, qsizetype size)
{
#ifdef BOX_CRC_CLMUL
    // Below a few blocks the table is as fast as the set-up of the folding.
    const auto *bytes = reinterpret_cast<const uchar *>(data);
    // Both limits must stay at or above what the routines load before their first size check: 256
    // bytes for the wide one, 64 for the other.
    if (size >= 2048 && hasWideClmul())
        return ~updateWide(0xFFFFFFFFu, bytes, std::size_t(size));
    if (size >= 256 && hasClmul())
        return ~updateClmul(0xFFFFFFFFu, bytes, std::size_t(size));
#endif
    return checksumPortable(data, size);
}

} // namespace BoxCrc
