#include "combat/enemies/ArrayUtil.h"

#include <limits>

int ArrayUtil::GetIndexOfLowestValue(std::span<const float> values) {
    float best = std::numeric_limits<float>::infinity();
    int index = -1;
    for (size_t i = 0; i < values.size(); ++i) {
        // A strict comparison keeps ties on the first position and never takes NaN.
        if (values[i] < best) {
            best = values[i];
            index = static_cast<int>(i);
        }
    }
    return index;
}
