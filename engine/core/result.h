#pragma once
// How the loaders and entry points report: a value, or an error with its message and, where known, the
// place in the input it is about. Exceptions stay inside the builders that throw them; everything that
// returns to a caller returns one of these.
//
//   Result<int64_t> n = json_to_integer(v, 0, 10);
//   if (!n) return n.error();           // passes the error on, context and all
//   use(*n);
//
//   Result<> loaded = engine.load_scene_now("MainMenu");
//   if (!loaded) log_error(loaded.message());
#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace engine {

// Where in the input an error is, as far as the reader knew: empty or 0 where it did not.
struct ErrorContext {
    std::string file;
    std::string object;  // the object's path in a scene or prefab
    std::string field;   // "component 'C', field 'f'" or a key path such as "sequence[0].banner"
    int line = 0, column = 0;
};

// The context of an error about a file as a whole.
inline ErrorContext in_file(std::string file) {
    ErrorContext where;
    where.file = std::move(file);
    return where;
}

class Error {
  public:
    explicit Error(std::string message, ErrorContext where = {})
        : message_(std::move(message)), where_(std::move(where)) {}
    // The whole text as the player or the designer reads it, its context included.
    const std::string& message() const { return message_; }
    const ErrorContext& where() const { return where_; }

  private:
    std::string message_;
    ErrorContext where_;
};

template <class T = void>
class [[nodiscard]] Result {
  public:
    Result(T value) : state_(std::move(value)) {}
    Result(Error error) : state_(std::move(error)) {}

    bool ok() const { return state_.index() == 0; }
    explicit operator bool() const { return ok(); }

    T& value() & { return std::get<0>(state_); }
    const T& value() const& { return std::get<0>(state_); }
    T&& value() && { return std::get<0>(std::move(state_)); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    T value_or(T fallback) const { return ok() ? value() : std::move(fallback); }

    const Error& error() const { return std::get<1>(state_); }
    // The error's text, or "" for a value.
    std::string message() const { return ok() ? std::string() : error().message(); }

  private:
    std::variant<T, Error> state_;
};

// Success without a value, or an error.
template <>
class [[nodiscard]] Result<void> {
  public:
    Result() = default;
    Result(Error error) : error_(std::move(error)) {}

    bool ok() const { return !error_; }
    explicit operator bool() const { return ok(); }
    const Error& error() const { return *error_; }
    std::string message() const { return ok() ? std::string() : error_->message(); }

  private:
    std::optional<Error> error_;
};

}  // namespace engine
