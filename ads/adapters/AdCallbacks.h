#pragma once
// A list of parameterless callbacks, called in the order they were added.
#include <functional>
#include <vector>

namespace Quillon::Base {

class AdCallbacks {
  public:
    void add(std::function<void()> fn) {
        if (fn) handlers_.push_back(std::move(fn));
    }
    AdCallbacks& operator+=(std::function<void()> fn) {
        add(std::move(fn));
        return *this;
    }
    bool empty() const { return handlers_.empty(); }
    size_t size() const { return handlers_.size(); }
    void clear() { handlers_.clear(); }
    // Calls every handler; a handler added during the call runs from the next call on.
    void operator()() const {
        const auto snapshot = handlers_;
        for (const auto& fn : snapshot) fn();
    }

  private:
    std::vector<std::function<void()>> handlers_;
};

}  // namespace Quillon::Base
