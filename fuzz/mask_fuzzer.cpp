// Compiles the first part of the input as a pattern and matches the rest as a name. Compiling
// either succeeds or raises the mask error; a short name must get the same answer as the
// resume-point search.

#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string_view>

#include "window/mask.h"
#include "window/mask_reference.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::size_t patternLength = data[0] % (size);
    const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::string_view pattern = rest.substr(0, std::min(patternLength, rest.size()));
    const std::string_view name = rest.substr(pattern.size());
    try {
        TMask mask(pattern);
        const bool matches = mask.Matches(name);
        try {
            if (matches != ReferenceMatches(mask.Pieces(), name, nullptr, 2'000'000)) std::abort();
        } catch (const std::runtime_error&) {
            // The old search ran past its step budget: nothing to compare with.
        }
        mask.Reinitialize("[");
    } catch (const EMaskException&) {
    }
    return 0;
}
