#pragma once
// The encoder: turns numbers and texts into the characters stored in a karv file and back.
// Strings are bytes in the Windows-1251 code page. Errors are reported by exception:
// std::invalid_argument, std::overflow_error, std::out_of_range.

#include <cstdint>
#include <string>
#include <vector>

#if defined(CODER_BUILDING)
#define CODER_API __attribute__((visibility("default")))
#else
#define CODER_API
#endif

class CODER_API Coder {
public:
    // Dispatch identifiers of the six methods, in declaration order.
    static constexpr std::uint32_t IdHexx = 0x60030000;
    static constexpr std::uint32_t IdMinus2 = 0x60030001;
    static constexpr std::uint32_t IdXxeh = 0x60030002;
    static constexpr std::uint32_t IdPlus2 = 0x60030003;
    static constexpr std::uint32_t IdGetBool = 0x60030004;
    static constexpr std::uint32_t IdMakeBool = 0x60030005;

    std::string Hexx(std::int16_t Num) const;
    std::string Minus2(const std::string& Word) const;
    std::int16_t Xxeh(const std::string& Word) const;
    std::string Plus2(const std::string& Word) const;
    bool GetBool(const std::string& StringList, std::int16_t BoolNum) const;
    std::string MakeBool(const std::vector<bool>& BoolArr) const;
};
