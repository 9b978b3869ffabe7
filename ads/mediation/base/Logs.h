#pragma once
// The mediation's logger: errors always print; warnings and messages only at log level Full.
#include <string>

#include "engine/core/log.h"

namespace Quillon::Logger {

class Logs {
  public:
    static void ShowLog(const std::string& message, engine::Severity logType);
};

// A line at message severity: the adapters' account of what their network did (printed at log level Full).
inline void Log(const std::string& text) {
    Logs::ShowLog(text, engine::Severity::message);
}

}  // namespace Quillon::Logger
