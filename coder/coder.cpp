#include "coder/coder.h"

#include <array>
#include <limits>
#include <stdexcept>

namespace {

constexpr int Base = 182;
constexpr int Offset = 33;

// Digit bytes that would be a delimiter, and the control codes written in their place.
constexpr unsigned char QuoteCode = 0x01;
constexpr unsigned char ParenCode = 0x02;
constexpr unsigned char CommaCode = 0x03;

char digitByte(int d)
{
    switch (d + Offset) {
    case '"': return static_cast<char>(QuoteCode);
    case '(': return static_cast<char>(ParenCode);
    case ',': return static_cast<char>(CommaCode);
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
    default: break;
    }
    return code - Offset;
}

constexpr int Shift = 2;
constexpr unsigned char DollarCode = 0x1E;
constexpr unsigned char PeriodCode = 0x1F;

// Bytes that would move two codes down onto a delimiter.
constexpr unsigned char Dollar = '$';
constexpr unsigned char Period = '.';

struct TextTables {
    std::array<unsigned char, 256> store{};    // Minus2
    std::array<unsigned char, 256> load{};     // Plus2
    std::array<unsigned char, 256> refused{};  // 1 for the bytes Minus2 cannot carry
};

constexpr int moveWithinBand(int c, int by)
{
    if (c >= 32)
        return 32 + (c - 32 + 224 + by) % 224;
    return (c + 32 + by) % 32;
}

constexpr TextTables makeTextTables()
{
    TextTables t;
    for (int c = 0; c < 256; ++c) {
        t.store[c] = static_cast<unsigned char>(moveWithinBand(c, -Shift));
        t.load[c] = static_cast<unsigned char>(moveWithinBand(c, Shift));
    }
    t.store[Dollar] = DollarCode;
    t.store[Period] = PeriodCode;
    t.load[DollarCode] = Dollar;
    t.load[PeriodCode] = Period;
    // Their codes went to '$' and '.', or would be LF and CR.
    for (unsigned char c : {0x00, 0x01, 0x0C, 0x0F})
        t.refused[c] = 1;
    return t;
}

constexpr TextTables Tables = makeTextTables();

constexpr bool tablesAreSound()
{
    for (int c = 0; c < 256; ++c) {
        if (Tables.refused[c])
            continue;
        const unsigned char s = Tables.store[c];
        if (Tables.load[s] != c || s == '"' || s == ',' || s == '\r' || s == '\n')
            return false;
    }
    return Tables.store[' '] != ' ' && Tables.store['\t'] != '\t';
}
static_assert(tablesAreSound(), "the text substitution must be reversible and keep delimiters out");

} // namespace

std::string Coder::Hexx(std::int16_t Num) const
{
    if (Num < -1)
        throw std::invalid_argument("Hexx: number below -1");
    return {digitByte(Num / Base), digitByte(Num % Base)};
}

std::string Coder::Minus2(const std::string& Word) const
{
    std::string out(Word.size(), '\0');
    unsigned refused = 0;
    for (std::size_t i = 0; i < Word.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(Word[i]);
        out[i] = static_cast<char>(Tables.store[c]);
        refused |= Tables.refused[c];
    }
    if (refused) {
        for (std::size_t i = 0; i < Word.size(); ++i) {
            const unsigned char c = static_cast<unsigned char>(Word[i]);
            if (Tables.refused[c])
                throw std::invalid_argument("Minus2: control code " + std::to_string(c)
                                            + " at position " + std::to_string(i + 1)
                                            + " cannot be stored");
        }
    }
    return out;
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
    std::string out(Word.size(), '\0');
    for (std::size_t i = 0; i < Word.size(); ++i)
        out[i] = static_cast<char>(Tables.load[static_cast<unsigned char>(Word[i])]);
    return out;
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
