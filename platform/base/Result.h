// Errors as values for every layer: a code the caller tests, a message it logs.
#pragma once
#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace base {

enum class Code {
    NotFound,    // no file, or no entry under the key
    Io,          // the file system refused (open, write, flush, rename, permissions, disk full)
    Syntax,      // not JSON, or not the save file's layout (truncated, bad escape, invalid UTF-8)
    Type,        // well-formed, but not the type asked for (tag, kind of value, range)
    TooDeep,     // nesting past Reader::kMaxDepth
    NoSaveType,  // no serializer registered for the record type
    Refused,     // something other than a regular file stands at the path (link, FIFO, directory, device)
    Unsupported, // this back end has no such thing (no sound device, no vibrator, no share sheet)
    Failed,      // a service refused the call (bad arguments) or the back end tried and could not
};

const char* codeName(Code code);

struct Error {
    Code code;
    std::string message;
};

inline Error fail(Code code, std::string message) {
    return Error{code, std::move(message)};
}

// A value or an error; no exceptions cross a layer's border.
template <class T> class [[nodiscard]] Result {
  public:
    Result(T value) : v_(std::in_place_index<0>, std::move(value)) {}
    Result(Error error) : v_(std::in_place_index<1>, std::move(error)) {}

    bool ok() const { return v_.index() == 0; }
    // Only when ok().
    T& value() & { return std::get<0>(v_); }
    const T& value() const& { return std::get<0>(v_); }
    T&& value() && { return std::get<0>(std::move(v_)); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    // Only when !ok().
    const Error& error() const { return std::get<1>(v_); }
    bool failedWith(Code code) const { return !ok() && error().code == code; }
    T valueOr(T fallback) const { return ok() ? value() : std::move(fallback); }

  private:
    std::variant<T, Error> v_;
};

template <> class [[nodiscard]] Result<void> {
  public:
    Result() = default;
    Result(Error error) : e_(std::move(error)) {}
    bool ok() const { return !e_; }
    const Error& error() const { return *e_; }
    bool failedWith(Code code) const { return !ok() && e_->code == code; }

  private:
    std::optional<Error> e_;
};

using Status = Result<void>;

} // namespace base

// Returns the error of a Result/Status expression from the enclosing function.
#define BRINDEL_TRY(expr)                                                                                    \
    do {                                                                                                     \
        if (auto brindel_try_r_ = (expr); !brindel_try_r_.ok()) return brindel_try_r_.error();               \
    } while (0)
