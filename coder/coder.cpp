#include "coder/coder.h"

#include <array>
#include <limits>
#include <stdexcept>

namespace {

constexpr int Base = 182;
constexpr int Offset = 33;

// Digit bytes that would be a delimiter, or the one byte the code page leaves undefined, and
// the control codes written in their place. Files written before the last of these were
// given a code hold digit 119 as 0x98 itself, which still reads as that digit.
constexpr unsigned char QuoteCode = 0x01;
constexpr unsigned char ParenCode = 0x02;
constexpr unsigned char CommaCode = 0x03;
constexpr unsigned char UndefinedCode = 0x04;
constexpr unsigned char Undefined = 0x98;

char digitByte(int d)
{
    switch (d + Offset) {
    case '"': return static_cast<char>(QuoteCode);
    case '(': return static_cast<char>(ParenCode);
    case ',': return static_cast<char>(CommaCode);
    case Undefined: return static_cast<char>(UndefinedCode);
    default: return static_cast<char>(d + Offset);
    }
}

int digitOf(char byte)
{
    int code = static_cast<unsigned char>(byte);
    switch (code) {
    case QuoteCode: code = '"'; break;
    case ParenCode: code = '('; break;
    case CommaCode: code = ','; break;
    case UndefinedCode: code = Undefined; break;
    default: break;
    }
    return code - Offset;
}

// The text substitution. Every byte moves two codes down within its band, 32..255 or 0..31,
// wrapping inside the band; three bytes take the codes of dropped control codes instead:
// the two that would land on a delimiter, and the one that would land on 0x98.
constexpr int Shift = 2;
constexpr unsigned char Dollar = '$';
constexpr unsigned char Period = '.';
constexpr unsigned char SmallLje = 0x9A;   // 'љ', two above the undefined byte
constexpr unsigned char DollarCode = 0x1E;
constexpr unsigned char PeriodCode = 0x1F;
constexpr unsigned char SmallLjeCode = 0x1D;

constexpr int moveWithinBand(int c, int by)
{
    if (c >= 32)
        return 32 + (c - 32 + 224 + by) % 224;
    return (c + 32 + by) % 32;
}

// The substitution as tables, the statement of what Minus2 and Plus2 do byte by byte.
struct TextTables {
    std::array<unsigned char, 256> store{};    // Minus2
    std::array<unsigned char, 256> load{};     // Plus2
    std::array<unsigned char, 256> refused{};  // 1 for the bytes Minus2 cannot carry
};

constexpr TextTables makeTextTables()
{
    TextTables t;
    for (int c = 0; c < 256; ++c) {
        t.store[c] = static_cast<unsigned char>(moveWithinBand(c, -Shift));
        t.load[c] = static_cast<unsigned char>(moveWithinBand(c, Shift));
    }
    t.store[Dollar] = DollarCode;
    t.store[Period] = PeriodCode;
    t.store[SmallLje] = SmallLjeCode;
    t.load[DollarCode] = Dollar;
    t.load[PeriodCode] = Period;
    t.load[SmallLjeCode] = SmallLje;
    // 0x98 is what files written before 'љ' had a code of its own hold for it.
    t.load[Undefined] = SmallLje;
    // Their codes went to '$', '.' and 'љ', or would be LF and CR.
    for (unsigned char c : {0x00, 0x01, 0x0C, 0x0F, 0x1F})
        t.refused[c] = 1;
    return t;
}

constexpr TextTables Tables = makeTextTables();

// The same substitution as plain arithmetic on one byte, written with masks in place of
// branches so that a compiler can run the loops below on many bytes at once (a table lookup
// per byte cannot be vectorised).
using Byte = unsigned char;

// All ones where `b` holds, zero elsewhere.
constexpr Byte mask(bool b) { return static_cast<Byte>(-static_cast<int>(b)); }

constexpr Byte choose(Byte m, Byte yes, Byte no) { return static_cast<Byte>((m & yes) | (~m & no)); }

constexpr Byte storeByte(Byte c)
{
    Byte out = static_cast<Byte>(c - Shift);
    // ' ' and '!' wrap round to the top of their band.
    out = static_cast<Byte>(out + (mask(static_cast<Byte>(c - 32) < 2) & 224));
    out = choose(mask(c == Dollar), DollarCode, out);
    out = choose(mask(c == Period), PeriodCode, out);
    out = choose(mask(c == SmallLje), SmallLjeCode, out);
    return out;
}

constexpr Byte loadByte(Byte c)
{
    Byte out = static_cast<Byte>(c + Shift);
    // 0xFE and 0xFF wrap round to the bottom of their band.
    out = static_cast<Byte>(out - (mask(c >= 254) & 224));
    out = choose(mask(c == DollarCode), Dollar, out);
    out = choose(mask(c == PeriodCode), Period, out);
    out = choose(mask(c == SmallLjeCode), SmallLje, out);
    return out;
}

constexpr Byte refusedByte(Byte c)
{
    return static_cast<Byte>(mask(c <= 0x01) | mask(c == 0x0C) | mask(c == 0x0F) | mask(c == 0x1F));
}

constexpr bool tablesAreSound()
{
    for (int c = 0; c < 256; ++c) {
        const auto b = static_cast<unsigned char>(c);
        if (loadByte(b) != Tables.load[c] || (refusedByte(b) != 0) != (Tables.refused[c] != 0))
            return false;
        if (Tables.refused[c])
            continue;
        const unsigned char s = Tables.store[c];
        if (storeByte(b) != s || Tables.load[s] != c || s == '"' || s == ',' || s == '\r'
            || s == '\n' || s == Undefined)
            return false;
    }
    return Tables.store[' '] != ' ' && Tables.store['\t'] != '\t';
}
static_assert(tablesAreSound(), "the text substitution must be reversible, keep delimiters and "
                                "0x98 out, and its arithmetic must agree with its tables");

// On x86-64 the loops are built twice, for the baseline and for AVX2, and the loader picks
// the one the processor runs; elsewhere the compiler's own vectors serve.
#if defined(__x86_64__) && defined(__linux__) && (defined(__clang__) ? __clang_major__ >= 14 : defined(__GNUC__))
#define CODER_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define CODER_CLONES
#endif

// Stores n bytes; nonzero when one of them is a byte Minus2 cannot carry. Local pointers: a
// store through char could otherwise alias the strings' own fields and stop the vectors.
CODER_CLONES Byte storeAll(const Byte* in, Byte* to, std::size_t n)
{
    Byte refused = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const Byte c = in[i];
        to[i] = storeByte(c);
        refused |= refusedByte(c);
    }
    return refused;
}

CODER_CLONES void loadAll(const Byte* in, Byte* to, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i)
        to[i] = loadByte(in[i]);
}

// Where the processor has AVX-512 VBMI, both directions are one lookup of the byte tables
// per 64 bytes: vpermi2b looks up 128 entries at once, so two lookups and a blend on the top
// bit of the byte cover all 256. The portable loops above stay for every other processor, and
// CODER_PORTABLE=1 in the environment keeps to them (the tests check both ways alike).
#if defined(__x86_64__) && defined(__linux__) && defined(__GNUC__) \
    && (defined(__clang__) ? __clang_major__ >= 14 : __GNUC__ >= 11)
#define CODER_VBMI 1
#include <cstdlib>
#include <immintrin.h>

#define VBMI_TARGET __attribute__((target("avx512f,avx512bw,avx512vbmi")))

struct Table512 {
    __m512i quarter[4];
};

VBMI_TARGET inline Table512 table512(const std::array<unsigned char, 256>& t)
{
    Table512 out;
    for (int q = 0; q < 4; ++q)
        out.quarter[q] = _mm512_loadu_si512(t.data() + 64 * q);
    return out;
}

VBMI_TARGET inline __m512i lookup(const Table512& t, __m512i x)
{
    const __m512i low = _mm512_permutex2var_epi8(t.quarter[0], x, t.quarter[1]);
    const __m512i high = _mm512_permutex2var_epi8(t.quarter[2], x, t.quarter[3]);
    return _mm512_mask_blend_epi8(_mm512_movepi8_mask(x), low, high);
}

// The mask of the last n < 64 bytes of a text.
inline __mmask64 tailMask(std::size_t n) { return n >= 64 ? ~__mmask64{0} : (__mmask64{1} << n) - 1; }

VBMI_TARGET Byte storeAllVbmi(const Byte* in, Byte* to, std::size_t n)
{
    const Table512 store = table512(Tables.store);
    // The refused bytes all lie below 32: one 64-entry lookup of the low codes tells them.
    const __m512i refusedLow = _mm512_loadu_si512(Tables.refused.data());
    const __m512i band = _mm512_set1_epi8(32);
    __m512i refused = _mm512_setzero_si512();
    std::size_t i = 0;
    for (; i + 64 <= n; i += 64) {
        const __m512i x = _mm512_loadu_si512(in + i);
        _mm512_storeu_si512(to + i, lookup(store, x));
        refused = _mm512_or_si512(
            refused, _mm512_maskz_permutexvar_epi8(_mm512_cmplt_epu8_mask(x, band), x, refusedLow));
    }
    if (i < n) {
        const __mmask64 m = tailMask(n - i);
        const __m512i x = _mm512_maskz_loadu_epi8(m, in + i);
        _mm512_mask_storeu_epi8(to + i, m, lookup(store, x));
        refused = _mm512_or_si512(
            refused, _mm512_maskz_permutexvar_epi8(m & _mm512_cmplt_epu8_mask(x, band), x, refusedLow));
    }
    return _mm512_test_epi8_mask(refused, refused) != 0;
}

VBMI_TARGET void loadAllVbmi(const Byte* in, Byte* to, std::size_t n)
{
    const Table512 load = table512(Tables.load);
    std::size_t i = 0;
    for (; i + 64 <= n; i += 64)
        _mm512_storeu_si512(to + i, lookup(load, _mm512_loadu_si512(in + i)));
    if (i < n) {
        const __mmask64 m = tailMask(n - i);
        _mm512_mask_storeu_epi8(to + i, m, lookup(load, _mm512_maskz_loadu_epi8(m, in + i)));
    }
}

bool useVbmi()
{
    static const bool use = [] {
        const char* portable = std::getenv("CODER_PORTABLE");
        if (portable && *portable && *portable != '0')
            return false;
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw")
               && __builtin_cpu_supports("avx512vbmi");
    }();
    return use;
}
#endif

Byte storeAny(const Byte* in, Byte* to, std::size_t n)
{
#ifdef CODER_VBMI
    if (useVbmi())
        return storeAllVbmi(in, to, n);
#endif
    return storeAll(in, to, n);
}

void loadAny(const Byte* in, Byte* to, std::size_t n)
{
#ifdef CODER_VBMI
    if (useVbmi())
        return loadAllVbmi(in, to, n);
#endif
    loadAll(in, to, n);
}

// Minus2's refusal: the first byte it cannot carry, by its place.
[[noreturn]] void refuse(const Byte* in, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i)
        if (Tables.refused[in[i]])
            throw std::invalid_argument("Minus2: control code " + std::to_string(in[i])
                                        + " at position " + std::to_string(i + 1)
                                        + " cannot be stored");
    throw std::invalid_argument("Minus2: a control code cannot be stored");
}

// A string of n bytes, each written by `fill`; where the library has it, the bytes are not
// first set to zero.
template <class Fill> std::string filled(std::size_t n, Fill fill)
{
    std::string out;
#if defined(__cpp_lib_string_resize_and_overwrite)
    // The size given back is n itself: some libraries pass the capacity as the second argument.
    out.resize_and_overwrite(n, [&](char* p, std::size_t) {
        fill(reinterpret_cast<Byte*>(p));
        return n;
    });
#else
    out.assign(n, '\0');
    fill(reinterpret_cast<Byte*>(out.data()));
#endif
    return out;
}

} // namespace

std::string Coder::Hexx(std::int16_t Num) const
{
    if (Num < -1)
        throw std::invalid_argument("Hexx: number below -1");
    return {digitByte(Num / Base), digitByte(Num % Base)};
}

std::string Coder::Minus2(const std::string& Word) const
{
    const std::size_t n = Word.size();
    const auto* in = reinterpret_cast<const Byte*>(Word.data());
    Byte refused = 0;
    std::string out = filled(n, [&](Byte* to) { refused = storeAny(in, to, n); });
    if (refused)
        refuse(in, n);
    return out;
}

void Coder::Minus2Into(const char* Word, std::size_t Size, char* To) const
{
    const auto* in = reinterpret_cast<const Byte*>(Word);
    if (storeAny(in, reinterpret_cast<Byte*>(To), Size) == 0)
        return;
    // Stored in place, the text that held the refused byte is gone.
    if (To == Word)
        throw std::invalid_argument("Minus2: a control code cannot be stored");
    refuse(in, Size);
}

std::int16_t Coder::Xxeh(const std::string& Word) const
{
    if (Word.size() < 2)
        throw std::invalid_argument("Xxeh: fewer than two characters");
    const int value = digitOf(Word[0]) * Base + digitOf(Word[1]);
    if (value < std::numeric_limits<std::int16_t>::min() || value > std::numeric_limits<std::int16_t>::max())
        throw std::overflow_error("Xxeh: number outside -32768..32767");
    return static_cast<std::int16_t>(value);
}

std::string Coder::Plus2(const std::string& Word) const
{
    const auto* in = reinterpret_cast<const Byte*>(Word.data());
    return filled(Word.size(), [&](Byte* to) { loadAny(in, to, Word.size()); });
}

bool Coder::GetBool(const std::string& StringList, std::int16_t BoolNum) const
{
    if (BoolNum < 1)
        throw std::invalid_argument("GetBool: position below 1");
    const auto at = static_cast<std::size_t>(BoolNum - 1);
    return at >= StringList.size() || StringList[at] != '0';
}

std::string Coder::MakeBool(const std::vector<bool>& BoolArr) const
{
    if (BoolArr.empty())
        throw std::out_of_range("MakeBool: no elements");
    std::string out;
    out.reserve(BoolArr.size());
    for (bool b : BoolArr)
        out.push_back(b ? '1' : '0');
    return out;
}
