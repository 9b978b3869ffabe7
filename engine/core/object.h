#pragma once
// Everything the engine can refer to (scene objects, components) derives from Object. A Ref<T> is the
// only way to hold on to one across frames: it reads empty once its target has been destroyed.
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>

namespace engine {

class Object;
class ObjectPool;

// Shared between an object and every Ref to it; cleared when the object goes away.
struct Life {
    Object* target;
};

class Object {
  public:
    Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object();

    uint64_t instance_id() const { return id_; }
    const std::shared_ptr<Life>& life() const { return life_; }

  private:
    friend class ObjectPool;
    // A new id and life: Refs to the object as it was no longer reach it (a reused copy).
    void renew_identity();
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
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    // True when the Ref was never set (as opposed to set and later destroyed).
    bool unset() const { return !life_; }

    friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
    friend bool operator==(const Ref& a, const T* b) { return a.get() == b; }
    friend bool operator==(const Ref& a, std::nullptr_t) { return a.get() == nullptr; }

  private:
    std::shared_ptr<Life> life_;
    T* ptr_ = nullptr;
};

}  // namespace engine
