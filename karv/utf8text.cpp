#include "karv/utf8text.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace utf8text {
namespace {

// One character at `p` (of `left` bytes) into `out`; its length, or 0 when it is none that
// decodeCommon takes.
inline int one(const unsigned char* p, std::ptrdiff_t left, char16_t* out)
{
    const unsigned b = p[0];
    if (b < 0x80) {
        *out = static_cast<char16_t>(b);
        return 1;
    }
    if (b >= 0xC2 && b <= 0xDF && left >= 2 && (p[1] & 0xC0) == 0x80) {
        *out = static_cast<char16_t>(((b & 0x1F) << 6) | (p[1] & 0x3F));
        return 2;
    }
    if (b >= 0xE0 && b <= 0xEF && left >= 3 && (p[1] & 0xC0) == 0x80 && (p[2] & 0xC0) == 0x80) {
        const unsigned u = ((b & 0x0F) << 12) | ((p[1] & 0x3F) << 6) | (p[2] & 0x3F);
        // Overlong, a surrogate, or a noncharacter: left to Qt's decoder.
        if (u < 0x800 || (u >= 0xD800 && u <= 0xDFFF) || (u >= 0xFDD0 && u <= 0xFDEF) || u >= 0xFFFE)
            return 0;
        *out = static_cast<char16_t>(u);
        return 3;
    }
    return 0;
}

#if defined(__x86_64__) && defined(__GNUC__)
#define UTF8_VECTORS 1
#define SSE4_TARGET __attribute__((target("sse4.1")))

// For each set of 8 kept lanes of 16 bits, the shuffle that packs them to the front.
struct Packs {
    std::array<std::array<std::uint8_t, 16>, 256> shuffle{};
    std::array<std::uint8_t, 256> count{};
    Packs()
    {
        for (int m = 0; m < 256; ++m) {
            int k = 0;
            for (int lane = 0; lane < 8; ++lane)
                if (m & (1 << lane)) {
                    shuffle[m][2 * k] = static_cast<std::uint8_t>(2 * lane);
                    shuffle[m][2 * k + 1] = static_cast<std::uint8_t>(2 * lane + 1);
                    ++k;
                }
            for (int j = 2 * k; j < 16; ++j)
                shuffle[m][j] = 0x80;
            count[m] = static_cast<std::uint8_t>(k);
        }
    }
};

const Packs& packs()
{
    static const Packs p;
    return p;
}

// Every lane of the low 8 bytes of `b` as a character on its own: ASCII as it is, a lead with
// the byte after it (in `n`).
SSE4_TARGET inline __m128i lanes(__m128i b, __m128i n)
{
    const __m128i b16 = _mm_cvtepu8_epi16(b);
    const __m128i n16 = _mm_cvtepu8_epi16(n);
    const __m128i two = _mm_or_si128(_mm_slli_epi16(_mm_and_si128(b16, _mm_set1_epi16(0x1F)), 6),
                                     _mm_and_si128(n16, _mm_set1_epi16(0x3F)));
    return _mm_blendv_epi8(two, b16, _mm_cmplt_epi16(b16, _mm_set1_epi16(0x80)));
}

// 16 bytes of ASCII and two-byte characters: the characters they hold whole at `out` (which
// has room for 16 more), and how many, `used` telling the bytes read (15 when the last
// begins a character); -1 when the bytes are not such.
SSE4_TARGET inline int sixteen(const unsigned char* p, char16_t* out, const Packs& packs, int& used)
{
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const unsigned ascii = ~static_cast<unsigned>(_mm_movemask_epi8(x)) & 0xFFFF;
    if (ascii == 0xFFFF) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_cvtepu8_epi16(x));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 8), _mm_cvtepu8_epi16(_mm_srli_si128(x, 8)));
        used = 16;
        return 16;
    }
    const unsigned cont = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_and_si128(x, _mm_set1_epi8(char(0xC0))), _mm_set1_epi8(char(0x80)))));
    const unsigned lead = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_and_si128(x, _mm_set1_epi8(char(0xE0))), _mm_set1_epi8(char(0xC0)))));
    // 0xC0 and 0xC1 would begin an overlong form.
    const unsigned overlong = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_and_si128(x, _mm_set1_epi8(char(0xFE))), _mm_set1_epi8(char(0xC0)))));
    if ((ascii | cont | lead) != 0xFFFF || cont != ((lead << 1) & 0xFFFF) || overlong)
        return -1;
    // A character begun by the last byte is left to the next step.
    const bool cut = lead & 0x8000;
    used = cut ? 15 : 16;
    const __m128i y = _mm_srli_si128(x, 1);
    // The lane of a lead in the 16th byte, which would need the 17th, is not kept.
    const __m128i low = lanes(x, y);
    const __m128i high = lanes(_mm_srli_si128(x, 8), _mm_srli_si128(y, 8));
    const unsigned keep = ~cont & (cut ? 0x7FFF : 0xFFFF);
    const unsigned k0 = keep & 0xFF, k1 = keep >> 8;
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out),
                     _mm_shuffle_epi8(low, _mm_loadu_si128(reinterpret_cast<const __m128i*>(packs.shuffle[k0].data()))));
    const int n0 = packs.count[k0];
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + n0),
                     _mm_shuffle_epi8(high, _mm_loadu_si128(reinterpret_cast<const __m128i*>(packs.shuffle[k1].data()))));
    return n0 + packs.count[k1];
}

SSE4_TARGET bool decodeVectors(const unsigned char* p, std::ptrdiff_t n, char16_t* o, std::ptrdiff_t& written)
{
    const Packs& table = packs();
    std::ptrdiff_t i = 0;
    std::ptrdiff_t k = 0;
    while (i < n) {
        if (i + 16 <= n) {
            int used = 0;
            const int got = sixteen(p + i, o + k, table, used);
            if (got >= 0) {
                i += used;
                k += got;
                continue;
            }
        }
        const int used = one(p + i, n - i, o + k);
        if (used == 0)
            return false;
        i += used;
        ++k;
    }
    written = k;
    return true;
}

bool haveSse4()
{
    static const bool have = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("sse4.1") != 0;
    }();
    return have;
}
#endif

// The n bytes at p into o, which has room for n + 16 units; the units written in `written`.
bool decodeSpan(const unsigned char* p, std::ptrdiff_t n, char16_t* o, std::ptrdiff_t& written)
{
#ifdef UTF8_VECTORS
    if (haveSse4())
        return decodeVectors(p, n, o, written);
#endif
    std::ptrdiff_t k = 0;
    for (std::ptrdiff_t i = 0; i < n; ++k) {
        const int used = one(p + i, n - i, o + k);
        if (used == 0)
            return false;
        i += used;
    }
    written = k;
    return true;
}

constexpr char Bom[] = "\xEF\xBB\xBF";

} // namespace

bool decodeCommon(QByteArrayView bytes, QString& text)
{
    if (bytes.startsWith(QByteArrayView(Bom, 3)))
        return false;
    // Room for the 16 characters a step of the vectors may write past the last one.
    text.resize(bytes.size() + 16);
    std::ptrdiff_t k = 0;
    if (!decodeSpan(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                    reinterpret_cast<char16_t*>(text.data()), k))
        return false;
    text.resize(k);
    return true;
}

bool isCommon(QByteArrayView bytes)
{
    if (bytes.startsWith(QByteArrayView(Bom, 3)))
        return false;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::ptrdiff_t n = bytes.size();
    // Decoded a stretch at a time into a buffer that stays in the cache, each stretch ending
    // where a character begins.
    constexpr std::ptrdiff_t Stretch = 4096;
    char16_t buffer[Stretch + 16];
    for (std::ptrdiff_t at = 0; at < n;) {
        std::ptrdiff_t end = std::min(n, at + Stretch);
        for (int back = 0; back < 3 && end < n && end > at && (p[end] & 0xC0) == 0x80; ++back)
            --end;
        std::ptrdiff_t written = 0;
        if (!decodeSpan(p + at, end - at, buffer, written))
            return false;
        at = end;
    }
    return true;
}

int sequenceLength(const char* s, qsizetype size, qsizetype at)
{
    const auto byte = [&](qsizetype i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char c = byte(at);
    if (c < 0x80)
        return 1;
    int length = 0;
    char32_t code = 0;
    if (c >= 0xC2 && c <= 0xDF) {
        length = 2;
        code = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        length = 3;
        code = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        length = 4;
        code = c & 0x07;
    } else {
        return 0;
    }
    if (at + length > size)
        return 0;
    for (int k = 1; k < length; ++k) {
        if ((byte(at + k) & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (byte(at + k) & 0x3F);
    }
    if ((length == 3 && (code < 0x800 || (code >= 0xD800 && code <= 0xDFFF)))
        || (length == 4 && (code < 0x10000 || code > 0x10FFFF)))
        return 0;
    return length;
}

} // namespace utf8text
