#pragma once

#include <string_view>
#include <vector>

#include "window/mask.h"

// Compiles a wildcard pattern into pieces, the end piece last. Raises EMaskException with the
// 1-based byte position of the fault: errors inside a set first, in pattern order, and only then
// the piece beyond the limit of pieces after a "*".
std::vector<TMaskPiece> CompileMaskPattern(std::string_view pattern);
