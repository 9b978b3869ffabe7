#pragma once
// Everything the engine can refer to (scene objects, components) derives from Object. A Ref<T> is the
// only way to hold on to one across frames: it reads empty once its target has been destroyed.
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <typeinfo>

namespace engine {

class Object;
class ObjectPool;

// Shared between an object and every Ref to it; cleared when the object goes away.
struct Life {
    Object* target;
    std::string name;  // the object's name, kept when it goes away, for the message of a late use
};

// What a use of an empty Ref does. Debug and test builds stop at the fault (an assertion); a release
// build logs it, naming the type and the object, and skips the call: the Ref throws DanglingRef, which
// the engine's guard around every callback of game code catches and logs, and the frame goes on.
enum class DanglingRefPolicy { assert_fail, log_and_skip };
void set_dangling_ref_policy(DanglingRefPolicy policy);
DanglingRefPolicy dangling_ref_policy();

class DanglingRef : public std::logic_error {
  public:
    using std::logic_error::logic_error;
};

// Reports a use of a Ref that reads empty: one to `life`'s object, or one never set (`life` null).
[[noreturn]] void dangling_ref(const std::type_info& type, const Life* life);

class Object {
  public:
    Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object();

    uint64_t instance_id() const { return id_; }
    const std::shared_ptr<Life>& life() const { return life_; }

  private:
    friend class CoreAccess;  // core_access.h
    // A new id and life: Refs to the object as it was no longer reach it (a reused copy). `name` is
    // what those Refs say they pointed at.
    void renew_identity(const std::string& name);
    std::shared_ptr<Life> life_;
    uint64_t id_;
};

template <class T>
class Ref {
  public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) { reset(target); }
    Ref(T& target) { reset(&target); }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) {
        reset(other.get());
    }

    void reset(T* target = nullptr) {
        if (target) {
            life_ = static_cast<const Object*>(target)->life();
            ptr_ = target;
        } else {
            life_.reset();
            ptr_ = nullptr;
        }
    }

    T* get() const { return life_ && life_->target ? ptr_ : nullptr; }
    // A use of what the Ref points at; an empty one is reported (see DanglingRefPolicy), never followed.
    T* operator->() const { return checked(); }
    T& operator*() const { return *checked(); }
    explicit operator bool() const { return get() != nullptr; }
    // True when the Ref was never set (as opposed to set and later destroyed).
    bool unset() const { return !life_; }

    friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
    friend bool operator==(const Ref& a, const T* b) { return a.get() == b; }
    friend bool operator==(const Ref& a, std::nullptr_t) { return a.get() == nullptr; }

  private:
    T* checked() const {
        T* p = get();
        if (!p) [[unlikely]]
            dangling_ref(typeid(T), life_.get());
        return p;
    }

    std::shared_ptr<Life> life_;
    T* ptr_ = nullptr;
};

}  // namespace engine
