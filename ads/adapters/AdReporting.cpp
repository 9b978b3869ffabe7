/*
 * Keeps one process-wide impression value source and answers lookups through it, or with nothing
 * while no source is set.
 */
#include "ads/adapters/AdReporting.h"

namespace Quillon::Base {

namespace {

ImpressionValueSource& source() {
    static ImpressionValueSource s;
    return s;
}

}  // namespace

void SetImpressionValueSource(ImpressionValueSource s) {
    source() = std::move(s);
}

std::optional<ImpressionValue> ImpressionValueOf(std::string_view network, std::string_view format) {
    return source() ? source()(network, format) : std::nullopt;
}

}  // namespace Quillon::Base
