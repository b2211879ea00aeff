// Round trip of 1 MB of typical karv text through the encoder, Minus2 then Plus2.
#include "coder/coder.h"

#include <chrono>
#include <cstdio>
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
    constexpr int Rounds = 50;
    std::size_t check = 0;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < Rounds; ++i) {
        const std::string back = cod.Plus2(cod.Minus2(text));
        check += back.size() + static_cast<unsigned char>(back[static_cast<std::size_t>(i)]);
        if (back != text) {
            std::puts("round trip changed the text");
            return 1;
        }
    }
    const std::chrono::duration<double, std::milli> spent = std::chrono::steady_clock::now() - start;
    std::printf("Minus2 + Plus2 of 1 MB: %.3f ms per round trip (%d rounds, check %zu)\n",
                spent.count() / Rounds, Rounds, check);
    return 0;
}
