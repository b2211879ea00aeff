#pragma once
// The encoder: turns numbers and texts into the characters stored in a karv file and back.
// Strings are bytes in the Windows-1251 code page. Errors are reported by exception:
// std::invalid_argument, std::overflow_error, std::out_of_range.
//
// Versions of the library (libcoder.so.N; N is also the major number of ordolin-coder.pc):
//   1  the first encoder: digit 119 of a number and the letter 'љ' written as 0x98.
//   2  digit 119 written as 0x04 and 'љ' as 0x1D, so that nothing stored holds 0x98, which
//      Windows-1251 leaves undefined. Xxeh and Plus2 of version 2 still read 0x98 as both,
//      so files of version 1 load as before; a reader of version 1 would take 0x04 and 0x1D
//      for other values (119 as -29, 2303 as 2155, 'љ' as a control code), which is why the
//      version rose. The methods, their arguments and their errors are unchanged.
//
// A stored value may hold any byte but '"', ',', CR and LF, low control codes included,
// so whoever stores and reads it keeps every byte of the line, blanks at either end too.
//
// Numbers (Hexx, Xxeh): two digits of base 182, high digit first; digit d is the byte
// d + 33, so 0..32767 uses the bytes 33..214 and the low digit of -1 is the space.
// Four digits whose byte would be a delimiter, or 0x98 (which Windows-1251 leaves
// undefined), are written as low control codes:
//     digit 1 ('"') -> 0x01,   digit 7 ('(') -> 0x02,   digit 11 (',') -> 0x03,
//     digit 119 (0x98) -> 0x04.
// Xxeh still reads 0x98 as digit 119, as files written before that code hold it.
// Hexx(-1) is "! ". A number below -1 throws std::invalid_argument.
//
// Texts (Minus2, Plus2): every byte is moved two codes down within its band, 32..255 or
// 0..31, wrapping inside the band (' ' -> 0xFE, '!' -> 0xFF, '"' -> ' ', 0xC0 'А' -> 0xBE,
// tab -> 0x07, LF -> 0x08, 0x0B -> tab, CR -> 0x0B). Three bytes would land on a delimiter
// or on 0x98 and take the codes of three dropped control codes instead:
//     '$' -> 0x1E,   '.' -> 0x1F,   0x9A 'љ' -> 0x1D.
// Stored text therefore never holds '"', ',', CR, LF or 0x98. Every byte except 0x00, 0x01,
// 0x0C, 0x0F and 0x1F is carried exactly (251 of 256); those five have no free code left,
// and Minus2 refuses a text holding one with std::invalid_argument. The program's text
// layer keeps them out of stored values.
// Plus2 moves every byte two codes up within its band, except 0x1E -> '$', 0x1F -> '.' and
// 0x1D -> 'љ'; 0x98, the earlier code of 'љ', still gives 'љ'. It takes any byte and never
// fails.

#include <cstddef>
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

    // Beside the six: Minus2 of the Size bytes at Word into To, which has room for them; To
    // may be Word itself. The same bytes as Minus2 and the same exception, after which To
    // holds bytes of no use. For a writer that builds its output in one buffer.
    void Minus2Into(const char* Word, std::size_t Size, char* To) const;
};
