#pragma once

// What a wildcard mask should answer, worked out straight from the pattern text by a plain
// matcher over characters, sharing nothing with the mask's compiler or its text helpers: a fault
// in compiling a pattern shows as a disagreement instead of cancelling out.

#include <optional>
#include <string_view>

// Whether the whole name fits the pattern; nothing when the pattern is not a valid mask.
std::optional<bool> ExpectedMaskMatch(std::string_view pattern, std::string_view name);
