#pragma once
// A list of parameterless callbacks raised when a lap is finished.
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

class TrackManagerStatus {
  public:
    using Id = uint64_t;

    // Returns an id for remove(); an empty function is not added (id 0).
    Id add(std::function<void()> fn) {
        if (!fn) return 0;
        handlers_.push_back({++last_id_, std::move(fn)});
        return last_id_;
    }
    void remove(Id id) {
        std::erase_if(handlers_, [id](const Handler& h) { return h.id == id; });
    }
    void clear() { handlers_.clear(); }
    bool empty() const { return handlers_.empty(); }

    // A handler may add or remove handlers; the change applies from the next call.
    void operator()() const {
        const auto snapshot = handlers_;
        for (const Handler& h : snapshot) h.fn();
    }

  private:
    struct Handler {
        Id id;
        std::function<void()> fn;
    };
    std::vector<Handler> handlers_;
    Id last_id_ = 0;
};
