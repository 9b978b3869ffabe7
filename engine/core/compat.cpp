/*
 * Converts float and double to and from text with the C library's strtof, strtod and snprintf, and
 * renames a file without replacing another. Reading first finds where the number ends, then parses
 * a terminated copy of just that span. Writing looks for the fewest digits that read back, builds
 * a scientific and a plain form from them and copies out the shorter. The public overloads forward
 * to the standard library where it has these conversions, and to the portable pair otherwise. The
 * portable reader resets errno, so save an earlier error before calling it.
 */
#include "engine/core/compat.h"

#include <fcntl.h>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "engine/core/compat_detail.h"

namespace engine {

namespace compat_detail {

namespace {

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// `word` must be lower-case letters: setting bit 0x20 folds only the text's side.
bool starts_with_nocase(const char* p, const char* last, const char* word) {
    for (; *word; ++word, ++p)
        if (p == last || (*p | 0x20) != *word) return false;
    return true;
}

// Where the text the standard parser would take ends: plain decimal, "inf", "infinity", "nan" or
// "nan(...)"; nullptr when there is no number at all.
const char* number_end(const char* first, const char* last) {
    const char* p = first;
    // Only '-' is skipped. A leading '+' or space finds no digits below and yields nullptr, though
    // strtod itself would accept it.
    if (p != last && *p == '-') ++p;
    // The longer word goes first, or "infinity" would end after "inf".
    if (starts_with_nocase(p, last, "infinity")) return p + 8;
    if (starts_with_nocase(p, last, "inf")) return p + 3;
    if (starts_with_nocase(p, last, "nan")) {
        p += 3;
        if (p != last && *p == '(') {
            const char* q = p + 1;
            while (q != last && (is_digit(*q) || std::isalpha(static_cast<unsigned char>(*q)) || *q == '_'))
                ++q;
            // Without the closing parenthesis only "nan" counts: "nan(ab" ends before the '('.
            if (q != last && *q == ')') return q + 1;
        }
        return p;
    }
    bool digits = false;
    while (p != last && is_digit(*p)) ++p, digits = true;
    if (p != last && *p == '.') {
        ++p;
        while (p != last && is_digit(*p)) ++p, digits = true;
    }
    if (!digits) return nullptr;
    // An exponent counts only with at least one digit, so "1e+" ends after the "1".
    if (p != last && (*p == 'e' || *p == 'E')) {
        const char* q = p + 1;
        if (q != last && (*q == '+' || *q == '-')) ++q;
        if (q != last && is_digit(*q)) {
            while (q != last && is_digit(*q)) ++q;
            p = q;
        }
    }
    return p;
}

template <typename T>
T parse(const char* text, char** end) {
    // Parsing a float as double and then narrowing would round twice and could miss the nearest
    // float.
    if constexpr (std::is_same_v<T, float>)
        return std::strtof(text, end);
    else
        return std::strtod(text, end);
}

template <typename T>
std::from_chars_result from_chars_any(const char* first, const char* last, T& value) {
    const char* end = number_end(first, last);
    if (!end) return {first, std::errc::invalid_argument};
    // The C parsers need a terminator, which the caller's range may lack. The cut also keeps them
    // from reading further than number_end allows: of "0x10" they see only "0".
    const std::string text(first, end);
    // The parsers set errno on failure but don't clear it on success.
    errno = 0;
    char* parsed_end = nullptr;
    const T parsed = parse<T>(text.c_str(), &parsed_end);
    if (parsed_end != text.c_str() + text.size()) return {first, std::errc::invalid_argument};
    // Too large, or too small to be told from zero: the standard leaves the value alone.
    if (errno == ERANGE && (std::isinf(parsed) || parsed == 0)) return {end, std::errc::result_out_of_range};
    // A subnormal result may also set ERANGE; being finite and not zero, it is stored.
    value = parsed;
    return {end, std::errc()};
}

template <typename T>
std::to_chars_result to_chars_any(char* first, char* last, T value) {
    std::string out;
    // signbit, unlike a comparison with zero, also catches -0.0, which becomes "-0".
    if (std::signbit(value)) out = "-";
    if (std::isnan(value)) {
        out += "nan";
    } else if (std::isinf(value)) {
        out += "inf";
    } else if (value == 0) {
        out += "0";
    } else {
        // The fewest significant digits that read back as the same number.
        constexpr int kMaxDigits = std::is_same_v<T, float> ? 9 : 17;
        char buf[64];
        // Precision counts the digits after the first, so the last round prints kMaxDigits digits,
        // enough for any value of T to read back. For 0.1f the first round gives "1e-01", which
        // strtof reads as the same float.
        for (int precision = 0; precision < kMaxDigits; ++precision) {
            std::snprintf(buf, sizeof buf, "%.*e", precision, static_cast<double>(std::fabs(value)));
            if (parse<T>(buf, nullptr) == std::fabs(value)) break;
        }
        // buf is "d.ddde±x": the digits without the point, and the power of ten of the first one.
        std::string digits;
        const char* p = buf;
        for (; *p != 'e'; ++p)
            if (*p != '.') digits += *p;
        const int exponent = std::atoi(p + 1);
        // 1234.5 has digits "12345" and exponent 3: "1.2345e+03" against "1234.5", so the plain
        // form wins.
        std::string scientific = digits.substr(0, 1);
        if (digits.size() > 1) scientific += "." + digits.substr(1);
        char power[16];
        std::snprintf(power, sizeof power, "e%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
        scientific += power;
        std::string fixed;
        const int count = static_cast<int>(digits.size());
        if (exponent < 0) {
            // 0.001 has digit "1" and exponent -3, hence two zeros after the point: "0.001" ties
            // with "1e-03" and stays plain.
            fixed = "0." + std::string(static_cast<size_t>(-exponent - 1), '0') + digits;
        } else if (exponent + 1 >= count) {
            // A whole number: its exact digits, as printf writes them, not the shortest ones padded.
            char whole[400];
            // The largest double has 309 digits, so the buffer holds any value. 2^60 gives
            // "1152921504606846976", shorter than "1.152921504606847e+18".
            std::snprintf(whole, sizeof whole, "%.0f", static_cast<double>(std::fabs(value)));
            fixed = whole;
        } else {
            fixed = digits.substr(0, static_cast<size_t>(exponent + 1)) + "." +
                    digits.substr(static_cast<size_t>(exponent + 1));
        }
        // The shorter form; on a tie, the plain one.
        out += scientific.size() < fixed.size() ? scientific : fixed;
    }
    // Checked before copying, so a buffer that is too small is left untouched. On success no
    // terminator is written; the returned pointer marks the end.
    if (out.size() > static_cast<size_t>(last - first)) return {last, std::errc::value_too_large};
    std::memcpy(first, out.data(), out.size());
    return {first + out.size(), std::errc()};
}

}  // namespace

std::from_chars_result from_chars(const char* first, const char* last, float& value) {
    return from_chars_any(first, last, value);
}
std::from_chars_result from_chars(const char* first, const char* last, double& value) {
    return from_chars_any(first, last, value);
}
std::to_chars_result to_chars(char* first, char* last, float value) {
    return to_chars_any(first, last, value);
}
std::to_chars_result to_chars(char* first, char* last, double value) {
    return to_chars_any(first, last, value);
}

}  // namespace compat_detail

#if defined(__cpp_lib_to_chars)
std::from_chars_result from_chars(const char* first, const char* last, float& value) {
    return std::from_chars(first, last, value);
}
std::from_chars_result from_chars(const char* first, const char* last, double& value) {
    return std::from_chars(first, last, value);
}
std::to_chars_result to_chars(char* first, char* last, float value) {
    return std::to_chars(first, last, value);
}
std::to_chars_result to_chars(char* first, char* last, double value) {
    return std::to_chars(first, last, value);
}
#else
// The qualified name matters: a plain from_chars would pick this very overload and recurse.
std::from_chars_result from_chars(const char* first, const char* last, float& value) {
    return compat_detail::from_chars(first, last, value);
}
std::from_chars_result from_chars(const char* first, const char* last, double& value) {
    return compat_detail::from_chars(first, last, value);
}
std::to_chars_result to_chars(char* first, char* last, float value) {
    return compat_detail::to_chars(first, last, value);
}
std::to_chars_result to_chars(char* first, char* last, double value) {
    return compat_detail::to_chars(first, last, value);
}
#endif

// With the flag, the kernel tests for the target and renames in one step, so no other process can
// create the target in between.
int rename_no_replace(const char* from, const char* to) {
#if defined(RENAME_NOREPLACE)
    return ::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE);
#else
    (void)from;
    (void)to;
    // The same error a kernel without the call reports, so callers need one fallback for both
    // cases.
    errno = ENOSYS;
    return -1;
#endif
}

}  // namespace engine
