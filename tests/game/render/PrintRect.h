#pragma once
// Readable failure messages for rectangles.

#include "game/render/Surface.h"

#include <ostream>

namespace qx {

inline void PrintTo(const Rect& r, std::ostream* os)
{
    *os << "{" << r.X << "," << r.Y << " " << r.W << "x" << r.H << "}";
}

}  // namespace qx
