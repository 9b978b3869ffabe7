#pragma once
// The simulated advertising SDKs live in one namespace each: admob_sdk, audience_network_sdk and
// orbel_sdk, over the shared simulation core in ad_sim (settings, pending loads, shown ads, the
// control API for tests and the on-screen overlays).
//
// Event<Args...> is how every SDK event and callback property is expressed: a list of listeners
// called in the order they were added. add() and += give a handle that remove() and -= take back;
// set() replaces whatever the list holds (a property assigned rather than added to).
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace ad_sim {

template <class... Args>
class Event {
  public:
    using Handler = std::function<void(Args...)>;
    struct Handle {
        uint64_t id = 0;
        explicit operator bool() const { return id != 0; }
        bool operator==(const Handle&) const = default;
    };

    Event() = default;
    // An event belongs to one object; copying it would duplicate the listeners of another.
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    // An empty function adds nothing and gives an empty handle.
    Handle add(Handler fn) {
        if (!fn) return {};
        auto entry = std::make_shared<Entry>(Entry{++next_id_, std::move(fn), false});
        entries_.push_back(entry);
        return Handle{entry->id};
    }
    Handle operator+=(Handler fn) { return add(std::move(fn)); }
    // False when the handle is not (or no longer) in the list.
    bool remove(Handle h) {
        for (auto it = entries_.begin(); it != entries_.end(); ++it) {
            if ((*it)->id == h.id) {
                (*it)->removed = true;
                entries_.erase(it);
                return true;
            }
        }
        return false;
    }
    Event& operator-=(Handle h) {
        remove(h);
        return *this;
    }
    Handle set(Handler fn) {
        clear();
        return add(std::move(fn));
    }
    void clear() {
        for (auto& e : entries_) e->removed = true;
        entries_.clear();
    }
    bool empty() const { return entries_.empty(); }
    size_t size() const { return entries_.size(); }

    // Listeners added during the call run from the next call on; listeners removed during the call
    // are not called, so a handler detached mid-event never runs on a half-torn-down owner.
    void invoke(Args... args) const {
        const auto snapshot = entries_;
        for (const auto& e : snapshot)
            if (!e->removed) e->fn(args...);
    }
    void operator()(Args... args) const { invoke(args...); }

  private:
    struct Entry {
        uint64_t id;
        Handler fn;
        bool removed;
    };
    std::vector<std::shared_ptr<Entry>> entries_;
    uint64_t next_id_ = 0;
};

}  // namespace ad_sim
