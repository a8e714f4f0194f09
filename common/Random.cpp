#include "common/Random.h"

#include <cmath>

namespace qx {

double Random::Next()
{
    if (!scripted_.empty()) {
        double v = scripted_.front();
        scripted_.pop_front();
        if (!(v >= 0.0)) return 0.0;  // also NaN
        if (v >= 1.0) return std::nextafter(1.0, 0.0);
        return v;
    }
    // 53 random bits: uniform on [0, 1) and never 1.
    return static_cast<double>(engine_() >> 11) * 0x1.0p-53;
}

}  // namespace qx
