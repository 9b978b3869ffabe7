#pragma once
// Small helpers over arrays of numbers, shared by the enemies and the player's weapon.
#include <span>

class ArrayUtil {
  public:
    // Position of the smallest element; ties keep the first, an empty array gives -1 and NaN is never
    // chosen (an all-NaN array also gives -1).
    static int GetIndexOfLowestValue(std::span<const float> values);
};
