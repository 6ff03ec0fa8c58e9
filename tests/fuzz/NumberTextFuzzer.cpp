// SPDX-License-Identifier: MIT
// libFuzzer entry: the first byte picks the separator and the conversion; the rest is a field
// text to read, or the bits of a double to write. Any disagreement with the oracle aborts.
#include "simulation/Exceptions.h"
#include "tests/fuzz/NumberOracle.h"
#include "tests/support/ExtendedText.h"
#include "text/NumberText.h"
#include "text/Utf8.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    static constexpr char32_t separators[] = {U',', U'.', U'\u066B'};
    const char32_t separator = separators[(data[0] & 0x7F) % 3];
    const std::string separatorText = EncodeUtf8(separator);

    if ((data[0] & 0x80) != 0) {
        if (size < 1 + sizeof(double))
            return 0;
        double value;
        std::memcpy(&value, data + 1, sizeof value);
        const std::string expected = OracleFormat(value, separatorText);
        const std::string actual = FormatNumber(value, separator);
        if (actual != expected) {
            std::fprintf(stderr, "FormatNumber(%a) = \"%s\", expected \"%s\"\n", value,
                         actual.c_str(), expected.c_str());
            std::abort();
        }
        return 0;
    }

    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::optional<ExtendedBits> expected = OracleParse(text, separatorText);
    try {
        const ExtendedBits actual = ParseNumber(text, separator).Bits();
        if (!expected || actual != *expected) {
            std::fprintf(stderr, "ParseNumber accepted with %s, oracle %s\n",
                         HexText(actual).c_str(),
                         expected ? HexText(*expected).c_str() : "rejects");
            std::abort();
        }
    } catch (const EConvertError& error) {
        // The message holds the whole text, a NUL included.
        if (expected || error.Message() != ConversionMessage(text)) {
            std::fprintf(stderr, "ParseNumber rejected: %s\n", error.what());
            std::abort();
        }
    }
    return 0;
}
