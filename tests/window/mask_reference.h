#pragma once

// The resume-point search of the wildcard mask, written out step by step as the behaviour the
// fast matcher must reproduce. Exponential on some patterns: use it on short names only.

#include <cstdint>
#include <string_view>
#include <vector>

#include "window/mask.h"

// `steps` (optional) counts the characters the search looks at.
bool ReferenceMatches(const std::vector<TMaskPiece>& pieces, std::string_view name,
                      std::uint64_t* steps = nullptr, std::uint64_t stepLimit = UINT64_MAX);
