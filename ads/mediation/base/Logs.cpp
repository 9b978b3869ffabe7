/*
 * Routes each message to the engine's log by its severity; the configuration asset's log level
 * decides whether anything but an error gets through.
 */
#include "ads/mediation/base/Logs.h"

#include "ads/mediation/base/AdSequence.h"

namespace Quillon::Logger {

void Logs::ShowLog(const std::string& message, engine::Severity logType) {
    const SO::AdSequence* asset = SO::AdSequence::Instance();
    // A null asset counts as not Full, so errors still print and the rest is dropped.
    const bool full = asset && asset->logType == Base::NetworkType::LogLevel::Full;
    switch (logType) {
        case engine::Severity::error:
            engine::log_error(message);
            break;
        case engine::Severity::warning:
            if (full) engine::log_warning(message);
            break;
        case engine::Severity::message:
            if (full) engine::log_message(message);
            break;
        case engine::Severity::assertion:
        case engine::Severity::exception:
            break;
    }
}

}  // namespace Quillon::Logger
