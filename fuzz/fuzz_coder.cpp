// libFuzzer target for the encoder on arbitrary bytes: every method keeps its contract and
// fails, where it may, only with the exceptions it names.
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "coder/coder.h"

namespace {

void require(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "broken: %s\n", what);
        std::abort();
    }
}

bool holdsDelimiter(const std::string& s)
{
    return s.find_first_of(std::string("\",\r\n", 4)) != std::string::npos;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const Coder cod;
    const std::string bytes(reinterpret_cast<const char*>(data), size);

    // Texts: Plus2 takes anything; what Minus2 stores holds no delimiter and comes back.
    require(cod.Plus2(bytes).size() == bytes.size(), "Plus2 keeps the length");
    try {
        const std::string stored = cod.Minus2(bytes);
        require(stored.size() == bytes.size(), "Minus2 keeps the length");
        require(!holdsDelimiter(stored), "Minus2 stores no delimiter");
        require(cod.Plus2(stored) == bytes, "Plus2 undoes Minus2");
    } catch (const std::invalid_argument&) {
    }

    // Numbers: any line decodes to a number or fails as named; every number from -1 up is
    // written as two characters without a delimiter and read back.
    try {
        const std::int16_t n = cod.Xxeh(bytes);
        if (n >= -1)
            require(cod.Xxeh(cod.Hexx(n)) == n, "Xxeh undoes Hexx of a decoded number");
    } catch (const std::invalid_argument&) {
    } catch (const std::overflow_error&) {
    }
    if (size >= 2) {
        const auto n = static_cast<std::int16_t>(data[0] | (data[1] << 8));
        try {
            const std::string digits = cod.Hexx(n);
            require(n >= -1, "Hexx refuses numbers below -1");
            require(digits.size() == 2 && !holdsDelimiter(digits), "Hexx writes two plain digits");
            require(cod.Xxeh(digits) == n, "Xxeh undoes Hexx");
        } catch (const std::invalid_argument&) {
            require(n < -1, "Hexx takes every number from -1 up");
        }
    }

    // Flags: MakeBool of the input's bits is read back by GetBool, beyond its end as true.
    std::vector<bool> flags;
    for (std::size_t i = 0; i < size && i < 512; ++i)
        flags.push_back((data[i] & 1) != 0);
    try {
        const std::string packed = cod.MakeBool(flags);
        require(!flags.empty(), "MakeBool refuses no flags");
        for (std::size_t i = 0; i < flags.size(); ++i)
            require(cod.GetBool(packed, static_cast<std::int16_t>(i + 1)) == flags[i],
                    "GetBool undoes MakeBool");
        require(cod.GetBool(packed, static_cast<std::int16_t>(flags.size() + 1)),
                "GetBool beyond the end");
    } catch (const std::out_of_range&) {
        require(flags.empty(), "MakeBool takes any flags");
    }
    try {
        const auto at = static_cast<std::int16_t>(size > 0 ? data[0] - 128 : 0);
        cod.GetBool(bytes, at);
        require(at >= 1, "GetBool refuses positions below 1");
    } catch (const std::invalid_argument&) {
    }
    return 0;
}
