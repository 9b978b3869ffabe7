#pragma once
// SDK events reach an adapter from the engine's queue, and an SDK keeps its ad objects (with their
// listeners) alive while a load is pending or an ad is on screen. Adapters hand their handlers out
// through bind(), so an event that arrives after its adapter is gone does nothing.
#include <memory>
#include <utility>

namespace Quillon::Base {

class AdapterLife {
  public:
    AdapterLife() = default;
    AdapterLife(const AdapterLife&) = delete;
    AdapterLife& operator=(const AdapterLife&) = delete;

    template <class F>
    auto bind(F fn) const {
        return [life = std::weak_ptr<const int>(token_), fn = std::move(fn)](auto&&... args) {
            if (life.lock()) fn(std::forward<decltype(args)>(args)...);
        };
    }

  private:
    std::shared_ptr<const int> token_ = std::make_shared<const int>(0);
};

}  // namespace Quillon::Base
