// The encoder's six methods, and its text round trip Minus2 then Plus2, each on 1 MB at once
// and on values of 230 bytes (1 MB of them, one call each), against memcpy of the same bytes
// in the same pieces: the share of memcpy's speed each reaches, the median of the pairs with
// the lowest pair beside it. The texts are karv text: Windows-1251 Russian prose with its
// typography, Latin letters, digits and line breaks.
//   bench_coder [pairs]
#include "bench/benchsupport.h"
#include "coder/coder.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr std::size_t Megabyte = 1u << 20;
constexpr std::size_t Value = 230;

// The share of memcpy's speed in every pair: memcpy's time over the method's.
struct Shares {
    double median = 0;
    double lowest = 0;
};

// Each side runs as many times in a row as make it last 2 ms or more, so that the timer and
// a single interruption weigh little; the pairs compare the time of one run.
int roundsFor(const std::function<void()>& once)
{
    int rounds = 1;
    while (rounds < (1 << 12) && bench::timeMs([&] {
               for (int r = 0; r < rounds; ++r)
                   once();
           }) < 2)
        rounds *= 2;
    return rounds;
}

Shares shares(int pairs, const std::function<void()>& once, const std::function<void()>& copyOnce)
{
    const int m = roundsFor(once), c = roundsFor(copyOnce);
    const auto method = [&] {
        for (int r = 0; r < m; ++r)
            once();
    };
    const auto copy = [&] {
        for (int r = 0; r < c; ++r)
            copyOnce();
    };
    std::vector<double> s;
    for (int i = 0; i < pairs; ++i) {
        double a = 0, b = 0;
        if (i % 2) {
            b = bench::timeMs(copy);
            a = bench::timeMs(method);
        } else {
            a = bench::timeMs(method);
            b = bench::timeMs(copy);
        }
        s.push_back((b / c) / std::max(a / m, 1e-9));
    }
    return {bench::median(s), *std::min_element(s.begin(), s.end())};
}

void print(const char* name, const Shares& s, const char* goal)
{
    std::printf("coder %s, share of memcpy: %s, lowest pair %s (%s)\n", name, qPrintable(bench::percent(s.median)),
                qPrintable(bench::percent(s.lowest)), goal);
    std::fflush(stdout);
}

// Windows-1251 prose of `n` bytes, line breaks every so often.
std::string karvText(std::size_t n)
{
    // The code page's bytes of the prose's characters: « » — – … № and the letters.
    const auto cp1251 = [](char16_t u) -> char {
        if (u >= 0x410 && u <= 0x44F)
            return static_cast<char>(u - 0x350);
        switch (u) {
        case 0x401: return '\xA8';
        case 0x451: return '\xB8';
        case 0xAB: return '\xAB';
        case 0xBB: return '\xBB';
        case 0x2014: return '\x97';
        case 0x2013: return '\x96';
        case 0x2026: return '\x85';
        case 0x2116: return '\xB9';
        default: return u < 0x80 ? static_cast<char>(u) : '?';
        }
    };
    QRandomGenerator random(3);
    std::string out;
    out.reserve(n + 64);
    while (out.size() < n) {
        for (const QChar c : bench::proseText(random, 60))
            out.push_back(cp1251(c.unicode()));
        out += random.bounded(3) ? " Murka 3" : "\r\n";
    }
    out.resize(n);
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    const int pairs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 31;
    const Coder cod;
    const std::string text = karvText(Megabyte);
    const std::string stored = cod.Minus2(text);
    std::vector<std::string> values, storedValues;
    for (std::size_t at = 0; at + Value <= text.size(); at += Value) {
        values.push_back(text.substr(at, Value));
        storedValues.push_back(stored.substr(at, Value));
    }
    std::string copy(Megabyte, '\0');
    std::string back;
    std::vector<std::string> piecesBack(values.size());
    // memcpy of the megabyte at once, and of the values one by one, each into a string of its own.
    const auto copyAll = [&] {
        std::memcpy(copy.data(), text.data(), text.size());
        asm volatile("" : : "r"(copy.data()) : "memory");
    };
    const auto copyValues = [&] {
        for (std::size_t i = 0; i < values.size(); ++i) {
            piecesBack[i].resize(Value);
            std::memcpy(piecesBack[i].data(), values[i].data(), Value);
        }
        asm volatile("" : : "r"(piecesBack.data()) : "memory");
    };
    const auto eachValue = [&](const std::vector<std::string>& from, auto f) {
        return [&, f] {
            for (std::size_t i = 0; i < from.size(); ++i)
                piecesBack[i] = f(from[i]);
        };
    };

    print("Minus2 + Plus2 of 1 MB",
          shares(pairs, [&] { back = cod.Plus2(cod.Minus2(text)); }, copyAll), "goal >= 30% in every pair");
    if (back != text) {
        std::puts("the round trip changed the text");
        return 1;
    }
    print("Minus2 + Plus2 of 230-byte values",
          shares(pairs, eachValue(values, [&](const std::string& v) { return cod.Plus2(cod.Minus2(v)); }), copyValues),
          "goal >= 20%");
    if (piecesBack.front() != values.front()) {
        std::puts("the round trip changed a value");
        return 1;
    }
    print("Minus2 of 1 MB", shares(pairs, [&] { back = cod.Minus2(text); }, copyAll), "no goal of its own");
    print("Minus2 of 230-byte values",
          shares(pairs, eachValue(values, [&](const std::string& v) { return cod.Minus2(v); }), copyValues),
          "no goal of its own");
    print("Plus2 of 1 MB", shares(pairs, [&] { back = cod.Plus2(stored); }, copyAll), "no goal of its own");
    print("Plus2 of 230-byte values",
          shares(pairs, eachValue(storedValues, [&](const std::string& v) { return cod.Plus2(v); }), copyValues),
          "no goal of its own");

    // Numbers: two bytes each, 1 MB of them into one buffer, and 115 to a 230-byte value.
    std::vector<std::int16_t> numbers(Megabyte / 2);
    for (std::size_t i = 0; i < numbers.size(); ++i)
        numbers[i] = static_cast<std::int16_t>(i % 32768);
    std::string digits(Megabyte, '\0');
    print("Hexx, 1 MB of digits", shares(pairs, [&] {
              for (std::size_t i = 0; i < numbers.size(); ++i)
                  std::memcpy(digits.data() + 2 * i, cod.Hexx(numbers[i]).data(), 2);
          }, copyAll), "no goal of its own");
    print("Hexx, 230-byte values of 115 numbers", shares(pairs, [&] {
              for (std::size_t v = 0; v < values.size(); ++v) {
                  std::string& out = piecesBack[v];
                  out.clear();
                  for (std::size_t i = 0; i < Value / 2; ++i)
                      out += cod.Hexx(numbers[v * (Value / 2) + i]);
              }
          }, copyValues), "no goal of its own");
    std::vector<std::string> pairsOfDigits(numbers.size());
    for (std::size_t i = 0; i < numbers.size(); ++i)
        pairsOfDigits[i] = cod.Hexx(numbers[i]);
    long sum = 0;
    print("Xxeh, 1 MB of digits", shares(pairs, [&] {
              for (const std::string& d : pairsOfDigits)
                  sum += cod.Xxeh(d);
          }, copyAll), "no goal of its own");
    print("Xxeh, 230-byte values of 115 numbers", shares(pairs, [&] {
              for (std::size_t v = 0; v < values.size(); ++v)
                  for (std::size_t i = 0; i < Value / 2; ++i)
                      sum += cod.Xxeh(pairsOfDigits[v * (Value / 2) + i]);
          }, copyValues), "no goal of its own");

    // Flags: MakeBool of 1 MB of them and of 230 at a time; GetBool of every flag of a list of
    // 32,767 (the most a position reaches), as many times as make 1 MB and 230 bytes.
    const std::vector<bool> flags = [&] {
        std::vector<bool> f(Megabyte);
        for (std::size_t i = 0; i < f.size(); ++i)
            f[i] = text[i] & 1;
        return f;
    }();
    std::vector<std::vector<bool>> flagValues;
    for (std::size_t at = 0; at + Value <= flags.size(); at += Value)
        flagValues.emplace_back(flags.begin() + static_cast<long>(at), flags.begin() + static_cast<long>(at + Value));
    print("MakeBool of 1 MB of flags", shares(pairs, [&] { back = cod.MakeBool(flags); }, copyAll),
          "no goal of its own");
    print("MakeBool of 230 flags at a time", shares(pairs, [&] {
              for (std::size_t v = 0; v < flagValues.size(); ++v)
                  piecesBack[v] = cod.MakeBool(flagValues[v]);
          }, copyValues), "no goal of its own");
    const std::string list = cod.MakeBool(std::vector<bool>(flags.begin(), flags.begin() + 32767));
    print("GetBool, 1 MB of flags read", shares(pairs, [&] {
              for (std::size_t i = 0; i < Megabyte; ++i)
                  sum += cod.GetBool(list, static_cast<std::int16_t>(1 + i % 32767));
          }, copyAll), "no goal of its own");
    print("GetBool, 230 flags of a value read at a time", shares(pairs, [&] {
              for (std::size_t v = 0; v < values.size(); ++v)
                  for (std::size_t i = 0; i < Value; ++i)
                      sum += cod.GetBool(list, static_cast<std::int16_t>(1 + (v * Value + i) % 32767));
          }, copyValues), "no goal of its own");
    return sum == 42 ? 2 : 0;
}
