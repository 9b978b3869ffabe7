#pragma once
// Finds adapter classes by their dotted full name in the engine's class table.
#include <memory>
#include <string>
#include <string_view>

#include "ads/mediation/base/Logs.h"
#include "engine/core/registry.h"

namespace Quillon::Base {

// What the generic lookup made: an instance, nothing (no such class), or a failure (a class of
// another contract), which ends the operation that asked.
template <class T>
struct Created {
    std::unique_ptr<T> instance;
    bool failed = false;
};

class Validator {
  public:
    // Whether the class `_namespace`.`_classname` is built into the program.
    static bool validateScript(std::string_view _namespace, std::string_view _classname) {
        return engine::ClassFactory::instance().contains(FullName(_namespace, _classname));
    }
    // A new instance of that class as a T.
    template <class T>
    static Created<T> validateScript(std::string_view _namespace, std::string_view _classname) {
        return validateScript<T>(FullName(_namespace, _classname));
    }
    template <class T>
    static Created<T> validateScript(std::string_view _classname) {
        const std::string name(_classname);
        auto& classes = engine::ClassFactory::instance();
        // One table holds every class made by name, so there is no second place to look.
        if (!classes.contains(name)) return {};
        Created<T> out;
        out.instance = classes.create<T>(name);
        if (!out.instance) {
            out.failed = true;
            Logger::Logs::ShowLog(name + " is not of the contract " + T::ContractName,
                                  engine::Severity::error);
        }
        return out;
    }

  private:
    static std::string FullName(std::string_view ns, std::string_view cls) {
        return std::string(ns) + "." + std::string(cls);
    }
};

}  // namespace Quillon::Base
