#include "karv/textborder.h"

#include "karv/cp1251table.h"

#include <array>
#include <algorithm>
#include <bitset>
#include <cstdlib>
#include <cstring>
#include <cstdint>
#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace textborder {
namespace {

bool inCoderDomain(unsigned char b)
{
    return b >= 32 || b == '\t' || b == '\n' || b == '\r' || b == 11;
}

// The code page as two tables, built once from the ones written at build time from the
// codec, which stays the authority: a single-byte code page needs no converter per value.
constexpr std::uint16_t NoByte = 0xFFFF;

struct CodePage {
    std::array<char16_t, 256> toText{};      // byte -> UTF-16 code unit
    std::array<std::uint16_t, 65536> toByte; // code unit -> its byte, or NoByte
    std::array<std::uint16_t, 65536> carry;  // the same, for the bytes the encoder carries
    std::bitset<65536> carried;

    CodePage()
    {
        toByte.fill(NoByte);
        carry.fill(NoByte);
    }
};

const CodePage& page()
{
    static const CodePage* const table = [] {
        auto* t = new CodePage;
        for (int b = 0; b < 256; ++b) {
            const char16_t u = generated::ToText[b];
            t->toText[static_cast<std::size_t>(b)] = u;
            // A byte the code page does not define decodes to U+FFFD, which no byte encodes.
            if (!generated::RoundTrips[b])
                continue;
            t->toByte[u] = static_cast<std::uint16_t>(b);
            if (inCoderDomain(static_cast<unsigned char>(b))) {
                t->carry[u] = static_cast<std::uint16_t>(b);
                t->carried.set(u);
            }
        }
        return t;
    }();
    return *table;
}

// The bytes of `text` through `table`, or false when a character has no byte there.
template <class Bytes>
bool fromTable(const std::array<std::uint16_t, 65536>& table, const QString& text, Bytes& out)
{
    const qsizetype n = text.size();
    out.resize(static_cast<decltype(out.size())>(n));
    const char16_t* in = reinterpret_cast<const char16_t*>(text.constData());
    auto* to = reinterpret_cast<unsigned char*>(out.data());
    std::uint16_t missing = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const std::uint16_t b = table[in[i]];
        missing |= b & 0xFF00;
        to[i] = static_cast<unsigned char>(b);
    }
    return missing == 0;
}

} // namespace

// What the codec makes of a character without a byte of its own, when not '?'.
const generated::Odd* oddUnit(char16_t u)
{
    const auto* end = std::end(generated::OddUnits);
    const auto* found = std::lower_bound(std::begin(generated::OddUnits), end, u,
                                         [](const generated::Odd& o, char16_t v) { return o.unit < v; });
    return found != end && found->unit == u ? found : nullptr;
}

// A character without a byte of its own becomes '?', as the codec makes it, or what the
// codec makes of it otherwise. A character of two UTF-16 units is one '?', and so is a
// unit of one alone, except a first unit at the very end, which the codec leaves out.
template <class Bytes>
Bytes withQuestionMarks(const QString& text)
{
    const std::array<std::uint16_t, 65536>& table = page().toByte;
    Bytes out;
    out.reserve(static_cast<decltype(out.size())>(text.size()));
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const std::uint16_t b = table[c.unicode()];
        if (b != NoByte) {
            out.push_back(static_cast<char>(b));
            continue;
        }
        if (c.isHighSurrogate() && i + 1 == text.size())
            break;
        if (c.isHighSurrogate() && text.at(i + 1).isLowSurrogate()) {
            ++i;
            out.push_back('?');
        } else if (const generated::Odd* odd = oddUnit(c.unicode())) {
            for (const short o : {odd->first, odd->second})
                if (o >= 0)
                    out.push_back(static_cast<char>(o));
        } else {
            out.push_back('?');
        }
    }
    return out;
}

QByteArray toCp1251(const QString& text)
{
    QByteArray out;
    return fromTable(page().toByte, text, out) ? out : withQuestionMarks<QByteArray>(text);
}

std::string toCp1251String(const QString& text)
{
    std::string out;
    return fromTable(page().toByte, text, out) ? out : withQuestionMarks<std::string>(text);
}

// Most karv text is printable ASCII, the line breaks, the tab, the list separator and the
// Cyrillic letters: А..я (U+0410..U+044F, the bytes 0xC0..0xFF), Ё and ё (0xA8, 0xB8).
// Those are converted by arithmetic on masks, which the compiler vectorises, a block at a
// time. A block that holds anything else is looked at again, still by vectors, for the
// typography of Russian prose: « » and the no-break space (their own codes as bytes) and
// — – … № (0x97, 0x96, 0x85, 0xB9); only what is none of those goes through the tables. So
// plain text pays nothing for the typography, and prose keeps the speed of the vectors. Both ways agree with the tables for every character (see the tests).
namespace {

using Unit = std::uint16_t;
constexpr Unit mask16(bool b) { return static_cast<Unit>(-static_cast<int>(b)); }
constexpr unsigned char mask8(bool b) { return static_cast<unsigned char>(-static_cast<int>(b)); }

// On x86-64 the loops are built for the baseline and for AVX2, and the loader picks the one
// the processor runs.
#if defined(__x86_64__) && defined(__linux__) && (defined(__clang__) ? __clang_major__ >= 14 : defined(__GNUC__))
#define TEXT_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define TEXT_CLONES
#endif

// All ones for the characters of the fast way, zero for any other.
constexpr Unit fastMask(Unit c)
{
    return static_cast<Unit>(mask16(static_cast<Unit>(c - 0x410) < 64) | mask16(c == 0x401) | mask16(c == 0x451)
                             | mask16(static_cast<Unit>(c - 32) < 96) | mask16(static_cast<Unit>(c - 9) < 3)
                             | mask16(c == '\r'));
}

// The typography the second look takes, both ways: each character with its byte.
struct Typographic {
    Unit unit;
    unsigned char byte;
};
constexpr std::array<Typographic, 7> Typography{{{0xAB, 0xAB}, {0xBB, 0xBB}, {0xA0, 0xA0},   // « » NBSP
                                                 {0x2014, 0x97}, {0x2013, 0x96},           // — –
                                                 {0x2026, 0x85}, {0x2116, 0xB9}}};         // … №

// All ones for the typography the second look takes, zero for any other character.
constexpr Unit typographyMask(Unit c)
{
    Unit m = 0;
    for (const Typographic& t : Typography)
        m |= mask16(c == t.unit);
    return m;
}

// The byte of such a character (of no use for any other).
constexpr unsigned char typographyByte(Unit c)
{
    Unit same = 0;   // the characters that are their own byte
    unsigned char b = 0;
    for (const Typographic& t : Typography) {
        if (t.unit == t.byte)
            same |= mask16(c == t.unit);
        else
            b |= static_cast<unsigned char>(t.byte & mask16(c == t.unit));
    }
    return static_cast<unsigned char>(b | (c & same));
}

// The same the other way: all ones for the bytes of the typography, and their characters.
constexpr Unit typographyByteMask(unsigned char b)
{
    Unit m = 0;
    for (const Typographic& t : Typography)
        m |= mask16(b == t.byte);
    return m;
}

constexpr Unit typographyUnit(unsigned char b)
{
    Unit same = 0;
    Unit u = 0;
    for (const Typographic& t : Typography) {
        if (t.unit == t.byte)
            same |= mask16(b == t.byte);
        else
            u |= static_cast<Unit>(t.unit & mask16(b == t.byte));
    }
    return static_cast<Unit>(u | (b & same));
}

// The loops run on blocks of a fixed length, which the compiler turns into vectors whole;
// the last part of a text goes through one such block filled up with blanks, so a short
// value costs no scalar tail.
constexpr qsizetype Block = 32;

// Bytes of one block of the fast way; `other` gathers nonzero lanes for characters not of it.
[[gnu::always_inline]] inline void carryBlock(const Unit* in, unsigned char* to, Unit* other)
{
    for (qsizetype i = 0; i < Block; ++i) {
        const Unit c = in[i];
        const Unit letter = mask16(static_cast<Unit>(c - 0x410) < 64);
        const Unit yo = mask16(c == 0x401);
        const Unit small = mask16(c == 0x451);
        const Unit plain = mask16(static_cast<Unit>(c - 32) < 96) | mask16(static_cast<Unit>(c - 9) < 3)
                           | mask16(c == '\r');
        other[i] |= static_cast<Unit>(~(letter | yo | small | plain));
        to[i] = static_cast<unsigned char>((c & plain) | ((c - 0x350) & letter) | (0xA8 & yo) | (0xB8 & small));
    }
}

// The characters of a block that are not of the fast way, through the table; nonzero when
// one has no byte the encoder carries.
[[gnu::always_inline]] inline Unit carryOthers(const Unit* in, unsigned char* to, const Unit* other, qsizetype n)
{
    const std::array<std::uint16_t, 65536>& table = page().carry;
    Unit missing = 0;
    for (qsizetype i = 0; i < n; ++i)
        if (other[i]) {
            const std::uint16_t b = table[in[i]];
            missing |= b & 0xFF00;
            to[i] = static_cast<unsigned char>(b);
        }
    return missing;
}

// One block of the fast way, then its other characters; nonzero when one has no byte.
[[gnu::always_inline]] inline Unit carryWhole(const Unit* in, unsigned char* to)
{
    Unit other[Block] = {};
    carryBlock(in, to, other);
    Unit any = 0;
    for (const Unit o : other)
        any |= o;
    if (!any)
        return 0;
    // The second look: the typography by vectors, what is left through the table.
    Unit rest = 0;
    for (qsizetype i = 0; i < Block; ++i) {
        const Unit typography = static_cast<Unit>(other[i] & typographyMask(in[i]));
        to[i] = static_cast<unsigned char>((to[i] & ~typography) | (typographyByte(in[i]) & typography));
        other[i] = static_cast<Unit>(other[i] & ~typography);
        rest |= other[i];
    }
    return rest ? carryOthers(in, to, other, Block) : 0;
}

// Bytes of every character; nonzero when one has no byte the encoder carries. A text of a
// block or more ends with a block that overlaps the one before; a shorter one is filled up
// with blanks.
TEXT_CLONES Unit carryFast(const Unit* in, unsigned char* to, qsizetype n)
{
    Unit missing = 0;
    if (n >= Block) {
        qsizetype i = 0;
        for (; i + Block <= n; i += Block)
            missing |= carryWhole(in + i, to + i);
        if (i < n)
            missing |= carryWhole(in + n - Block, to + n - Block);
    } else if (n > 0) {
        Unit rest[Block];
        unsigned char bytes[Block];
        std::fill(std::begin(rest), std::end(rest), Unit{' '});
        std::memcpy(rest, in, static_cast<std::size_t>(n) * sizeof(Unit));
        missing = carryWhole(rest, bytes);
        std::memcpy(to, bytes, static_cast<std::size_t>(n));
    }
    return missing;
}

// Characters of one block of the fast way; `middle` gathers nonzero lanes for bytes not of it.
[[gnu::always_inline]] inline void textBlock(const unsigned char* in, Unit* to, unsigned char* middle)
{
    for (qsizetype i = 0; i < Block; ++i) {
        const unsigned char b = in[i];
        middle[i] |= static_cast<unsigned char>(mask8((b & 0xC0) == 0x80) & ~mask8(b == 0xA8) & ~mask8(b == 0xB8));
        const Unit letter = mask16(b >= 0xC0);
        const Unit yo = mask16(b == 0xA8);
        const Unit small = mask16(b == 0xB8);
        to[i] = static_cast<Unit>((b & ~(yo | small)) + (0x350 & letter) + (0x401 & yo) + (0x451 & small));
    }
}

// One block of the fast way, then its other bytes through the table.
[[gnu::always_inline]] inline void textWhole(const unsigned char* in, Unit* to)
{
    unsigned char middle[Block] = {};
    textBlock(in, to, middle);
    unsigned char any = 0;
    for (const unsigned char m : middle)
        any |= m;
    if (!any)
        return;
    // The second look: the typography by vectors, what is left through the table.
    unsigned char rest = 0;
    for (qsizetype i = 0; i < Block; ++i) {
        const unsigned char b = in[i];
        const Unit typography = static_cast<Unit>(mask16(middle[i] != 0) & typographyByteMask(b));
        to[i] = static_cast<Unit>((to[i] & ~typography) | (typographyUnit(b) & typography));
        middle[i] = static_cast<unsigned char>(middle[i] & ~typography);
        rest |= middle[i];
    }
    if (rest) {
        const std::array<char16_t, 256>& table = page().toText;
        for (qsizetype i = 0; i < Block; ++i)
            if (middle[i])
                to[i] = table[in[i]];
    }
}

// The characters of every byte. The tail as in carryFast.
TEXT_CLONES void textFast(const unsigned char* in, Unit* to, qsizetype n)
{
    if (n >= Block) {
        qsizetype i = 0;
        for (; i + Block <= n; i += Block)
            textWhole(in + i, to + i);
        if (i < n)
            textWhole(in + n - Block, to + n - Block);
    } else if (n > 0) {
        unsigned char rest[Block];
        Unit text[Block];
        std::memset(rest, ' ', sizeof rest);
        std::memcpy(rest, in, static_cast<std::size_t>(n));
        textWhole(rest, text);
        std::memcpy(to, text, static_cast<std::size_t>(n) * sizeof(Unit));
    }
}

// Where the processor has AVX-512 BW and VL, the same two ways 32 characters at a time on masks,
// the rest of a text under a mask too; they agree with the loops above (see the tests).
#if defined(__x86_64__) && defined(__linux__) && defined(__GNUC__) \
    && (defined(__clang__) ? __clang_major__ >= 14 : __GNUC__ >= 11)
#define TEXT_AVX512 1
#define AVX512_TARGET __attribute__((target("avx512f,avx512bw,avx512vl")))

inline __mmask32 firstUnits(qsizetype n) { return n >= 32 ? ~__mmask32{0} : (__mmask32{1} << n) - 1; }

// The bytes of 32 characters; the mask of those not of the fast way.
AVX512_TARGET inline __mmask32 carry32(__m512i c, __m512i& bytes)
{
    const __mmask32 letter = _mm512_cmplt_epu16_mask(_mm512_sub_epi16(c, _mm512_set1_epi16(0x410)),
                                                     _mm512_set1_epi16(64));
    const __mmask32 yo = _mm512_cmpeq_epi16_mask(c, _mm512_set1_epi16(0x401));
    const __mmask32 small = _mm512_cmpeq_epi16_mask(c, _mm512_set1_epi16(0x451));
    const __mmask32 plain =
        _mm512_cmplt_epu16_mask(_mm512_sub_epi16(c, _mm512_set1_epi16(32)), _mm512_set1_epi16(96))
        | _mm512_cmplt_epu16_mask(_mm512_sub_epi16(c, _mm512_set1_epi16(9)), _mm512_set1_epi16(3))
        | _mm512_cmpeq_epi16_mask(c, _mm512_set1_epi16('\r'));
    __m512i out = _mm512_mask_sub_epi16(c, letter, c, _mm512_set1_epi16(0x350));
    out = _mm512_mask_mov_epi16(out, yo, _mm512_set1_epi16(0xA8));
    bytes = _mm512_mask_mov_epi16(out, small, _mm512_set1_epi16(0xB8));
    const __mmask32 other = static_cast<__mmask32>(~(letter | yo | small | plain));
    if (!other)
        return 0;
    // The second look, for the typography among the others.
    __mmask32 taken = 0;
    for (const Typographic& t : Typography) {
        const __mmask32 m = _mm512_mask_cmpeq_epi16_mask(other, c, _mm512_set1_epi16(static_cast<short>(t.unit)));
        if (t.unit != t.byte)
            bytes = _mm512_mask_mov_epi16(bytes, m, _mm512_set1_epi16(t.byte));
        taken |= m;
    }
    return other & static_cast<__mmask32>(~taken);
}

// The characters of 32 marked by `other` through the table; nonzero when one has no byte.
inline Unit carryMarked(const std::array<std::uint16_t, 65536>& table, const Unit* in, unsigned char* to,
                        __mmask32 other)
{
    Unit missing = 0;
    for (unsigned m = other; m != 0; m &= m - 1) {
        const int i = __builtin_ctz(m);
        const std::uint16_t b = table[in[i]];
        missing |= b & 0xFF00;
        to[i] = static_cast<unsigned char>(b);
    }
    return missing;
}

// Up to this many blocks of 32 go through the vectors before their other characters go
// through the table: the vector loop then calls nothing and keeps its constants in registers.
constexpr qsizetype Pass = 64;

AVX512_TARGET Unit carryFast512(const Unit* in, unsigned char* to, qsizetype n)
{
    Unit missing = 0;
    for (qsizetype start = 0; start < n; start += Pass * 32) {
        const qsizetype end = std::min(n, start + Pass * 32);
        __mmask32 any = 0;
        qsizetype i = start;
        __m512i bytes;
        for (; i + 32 <= end; i += 32) {
            any |= carry32(_mm512_loadu_si512(in + i), bytes);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + i), _mm512_maskz_cvtepi16_epi8(~__mmask32{0}, bytes));
        }
        if (i < end) {
            const __mmask32 m = firstUnits(end - i);
            any |= m & carry32(_mm512_maskz_loadu_epi16(m, in + i), bytes);
            _mm512_mask_cvtepi16_storeu_epi8(to + i, m, bytes);
        }
        if (!any)
            continue;
        // A stretch that holds another character: its blocks are told again, and those
        // characters go through the table.
        const std::array<std::uint16_t, 65536>& table = page().carry;
        for (qsizetype j = start; j < end; j += 32) {
            const __mmask32 m = firstUnits(end - j);
            const __mmask32 other = m & carry32(_mm512_maskz_loadu_epi16(m, in + j), bytes);
            if (other)
                missing |= carryMarked(table, in + j, to + j, other);
        }
    }
    return missing;
}

// The characters of 32 bytes (widened to 16 bits); the mask of those not of the fast way.
AVX512_TARGET inline __mmask32 text32(__m512i b, __m512i& units)
{
    const __mmask32 letter = _mm512_cmpge_epu16_mask(b, _mm512_set1_epi16(0xC0));
    const __mmask32 yo = _mm512_cmpeq_epi16_mask(b, _mm512_set1_epi16(0xA8));
    const __mmask32 small = _mm512_cmpeq_epi16_mask(b, _mm512_set1_epi16(0xB8));
    const __mmask32 middle = _mm512_cmpeq_epi16_mask(_mm512_and_si512(b, _mm512_set1_epi16(0xC0)),
                                                     _mm512_set1_epi16(0x80))
                             & static_cast<__mmask32>(~(yo | small));
    __m512i out = _mm512_mask_add_epi16(b, letter, b, _mm512_set1_epi16(0x350));
    out = _mm512_mask_mov_epi16(out, yo, _mm512_set1_epi16(0x401));
    units = _mm512_mask_mov_epi16(out, small, _mm512_set1_epi16(0x451));
    if (!middle)
        return 0;
    // The second look, for the typography among the others.
    __mmask32 taken = 0;
    for (const Typographic& t : Typography) {
        const __mmask32 m = _mm512_mask_cmpeq_epi16_mask(middle, b, _mm512_set1_epi16(t.byte));
        if (t.unit != t.byte)
            units = _mm512_mask_mov_epi16(units, m, _mm512_set1_epi16(static_cast<short>(t.unit)));
        taken |= m;
    }
    return middle & static_cast<__mmask32>(~taken);
}

// The characters of the bytes of 32 marked by `middle`, through the table.
inline void textMarked(const std::array<char16_t, 256>& table, const unsigned char* in, Unit* to, __mmask32 middle)
{
    for (unsigned m = middle; m != 0; m &= m - 1) {
        const int i = __builtin_ctz(m);
        to[i] = table[in[i]];
    }
}

AVX512_TARGET void textFast512(const unsigned char* in, Unit* to, qsizetype n)
{
    __mmask32 middles[Pass];
    for (qsizetype start = 0; start < n; start += Pass * 32) {
        const qsizetype end = std::min(n, start + Pass * 32);
        __mmask32 any = 0;
        int k = 0;
        qsizetype i = start;
        __m512i units;
        for (; i + 32 <= end; i += 32, ++k) {
            middles[k] =
                text32(_mm512_cvtepu8_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + i))), units);
            _mm512_storeu_si512(to + i, units);
            any |= middles[k];
        }
        if (i < end) {
            const __mmask32 m = firstUnits(end - i);
            middles[k] = m & text32(_mm512_cvtepu8_epi16(_mm256_maskz_loadu_epi8(m, in + i)), units);
            _mm512_mask_storeu_epi16(to + i, m, units);
            any |= middles[k++];
        }
        if (any) {
            const std::array<char16_t, 256>& table = page().toText;
            for (int j = 0; j < k; ++j)
                if (middles[j])
                    textMarked(table, in + start + 32 * j, to + start + 32 * j, middles[j]);
        }
    }
}

// CODER_PORTABLE=1 keeps to the loops above, as it keeps the encoder to its own.
bool useAvx512()
{
    static const bool use = [] {
        const char* portable = std::getenv("CODER_PORTABLE");
        if (portable && *portable && *portable != '0')
            return false;
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw")
               && __builtin_cpu_supports("avx512vl");
    }();
    return use;
}
#endif

// Nonzero when a byte is a control code other than the tab and the list separator.
TEXT_CLONES unsigned char controlsIn(const unsigned char* in, qsizetype n)
{
    unsigned char any = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const unsigned char b = in[i];
        any |= static_cast<unsigned char>(mask8(b < 32) & ~mask8(b == '\t') & ~mask8(b == 11));
    }
    return any;
}

#ifdef TEXT_AVX512
AVX512_TARGET inline __mmask64 control64(__m512i b, __mmask64 m)
{
    return _mm512_mask_cmplt_epu8_mask(m, b, _mm512_set1_epi8(32))
           & ~_mm512_cmpeq_epi8_mask(b, _mm512_set1_epi8('\t'))
           & ~_mm512_cmpeq_epi8_mask(b, _mm512_set1_epi8(11));
}

AVX512_TARGET bool controlsIn512(const unsigned char* in, qsizetype n)
{
    __mmask64 found = 0;
    qsizetype i = 0;
    const auto control = control64;
    for (; i + 64 <= n; i += 64)
        found |= control(_mm512_loadu_si512(in + i), ~__mmask64{0});
    if (i < n) {
        const __mmask64 m = (__mmask64{1} << (n - i)) - 1;
        found |= control(_mm512_maskz_loadu_epi8(m, in + i), m);
    }
    return found != 0;
}
#endif

Unit carryAny(const Unit* in, unsigned char* to, qsizetype n)
{
#ifdef TEXT_AVX512
    if (useAvx512())
        return carryFast512(in, to, n);
#endif
    return carryFast(in, to, n);
}

void textAny(const unsigned char* in, Unit* to, qsizetype n)
{
#ifdef TEXT_AVX512
    if (useAvx512())
        return textFast512(in, to, n);
#endif
    textFast(in, to, n);
}

TEXT_CLONES Unit allFast(const Unit* in, qsizetype n)
{
    Unit other = 0;
    for (qsizetype i = 0; i < n; ++i)
        other |= static_cast<Unit>(~fastMask(in[i]));
    return other;
}

// The first character the encoder does not carry, or -1: the whole text by the fast test
// first, then, for a text that holds another character, a block at a time, the table only in
// a block that holds one.
TEXT_CLONES qsizetype firstOutside(const Unit* in, qsizetype n)
{
    if (allFast(in, n) == 0)
        return -1;
    const std::bitset<65536>& table = page().carried;
    const auto look = [&](qsizetype from, qsizetype to) -> qsizetype {
        for (qsizetype i = from; i < to; ++i)
            if (!table[in[i]])
                return i;
        return -1;
    };
    qsizetype i = 0;
    for (; i + Block <= n; i += Block) {
        Unit other = 0;
        for (qsizetype j = 0; j < Block; ++j)
            other |= static_cast<Unit>(~(fastMask(in[i + j]) | typographyMask(in[i + j])));
        if (other)
            if (const qsizetype at = look(i, i + Block); at >= 0)
                return at;
    }
    return look(i, n);
}

} // namespace

bool plainBytes(const char* bytes, qsizetype size)
{
    const auto* in = reinterpret_cast<const unsigned char*>(bytes);
#ifdef TEXT_AVX512
    if (useAvx512())
        return !controlsIn512(in, size);
#endif
    return controlsIn(in, size) == 0;
}

bool carryToCp1251(const QString& text, std::string& bytes)
{
    bytes.resize(static_cast<std::size_t>(text.size()));
    return carryInto(text, bytes.data());
}

bool carryInto(const QString& text, char* to)
{
    const qsizetype n = text.size();
    auto* bytes = reinterpret_cast<unsigned char*>(to);
    const auto* in = reinterpret_cast<const Unit*>(text.constData());
    return carryAny(in, bytes, n) == 0;
}

QString fromCp1251(const char* bytes, qsizetype size)
{
    QString out(size, Qt::Uninitialized);
    auto* to = reinterpret_cast<Unit*>(out.data());
    textAny(reinterpret_cast<const unsigned char*>(bytes), to, size);
    return out;
}

QString fromCp1251(const QByteArray& bytes) { return fromCp1251(bytes.constData(), bytes.size()); }

QString fromCp1251(const std::string& bytes)
{
    return fromCp1251(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

bool canEncode(const QString& text)
{
    const CodePage& p = page();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (p.toByte[c.unicode()] == NoByte) {
            // The codec waits for the second unit of a character that the text ends before.
            if (c.isHighSurrogate() && i + 1 == text.size())
                break;
            const generated::Odd* odd = oddUnit(c.unicode());
            if (!odd || !odd->encodes)
                return false;
        }
    }
    return true;
}

// ASCII, line breaks and Cyrillic letters are carried: told by the vectorised test first,
// the table looks only at the blocks that hold anything else.
qsizetype firstUncarried(const QString& text)
{
    return firstOutside(reinterpret_cast<const Unit*>(text.constData()), text.size());
}

bool canCarry(const QString& text) { return firstUncarried(text) < 0; }

} // namespace textborder
