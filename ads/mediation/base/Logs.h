#pragma once
// The mediation's logger: errors always print; warnings and messages only at log level Full.
#include <string>

#include "engine/core/log.h"

namespace Quillon::Logger {

class Logs {
  public:
    static void ShowLog(const std::string& message, engine::Severity logType);
};

}  // namespace Quillon::Logger
