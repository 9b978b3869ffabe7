#pragma once
// The portable forms behind compat.h's number conversions, built on every toolchain so the tests can
// hold them to the standard library's answers where it has its own.
#include <charconv>

namespace engine::compat_detail {

std::from_chars_result from_chars(const char* first, const char* last, float& value);
std::from_chars_result from_chars(const char* first, const char* last, double& value);
std::to_chars_result to_chars(char* first, char* last, float value);
std::to_chars_result to_chars(char* first, char* last, double value);

}  // namespace engine::compat_detail
