// The encoder's text round trip, Minus2 then Plus2 of 1 MB of typical karv text, against
// memcpy of the same megabyte: the share of memcpy's speed that the round trip reaches.
//   bench_coder
#include "bench/benchsupport.h"
#include "coder/coder.h"

#include <cstring>
#include <string>

int main()
{
    // Windows-1251 Cyrillic and Latin letters, digits, punctuation and line breaks.
    std::string text;
    text.reserve(1 << 20);
    const std::string piece = "\xCA\xEE\xF8\xEA\xE0 Murka, 3 \xE3\xEE\xE4\xE0 \"\xF1\xE5\xF0\xE0\xFF\".\r\n\t\x0B";
    while (text.size() < (1u << 20))
        text += piece;
    text.resize(1u << 20);

    const Coder cod;
    std::string copy(text.size(), '\0');
    std::string back;
    constexpr int Rounds = 20;
    const bench::Pairs p = bench::inPairs(
        31,
        [&] {
            for (int i = 0; i < Rounds; ++i)
                back = cod.Plus2(cod.Minus2(text));
        },
        [&] {
            for (int i = 0; i < Rounds; ++i) {
                std::memcpy(copy.data(), text.data(), text.size());
                asm volatile("" : : "r"(copy.data()) : "memory");
            }
        });
    if (back != text) {
        std::puts("the round trip changed the text");
        return 1;
    }
    bench::report("coder Minus2 + Plus2 of 1 MB, share of memcpy", bench::percent(1 / p.ratio),
                  "goal >= 30%", p, "round trip x20", "memcpy x20");
    return 0;
}
