#pragma once
// One error style for the whole core: a value or an error with a code and a message.

#include <string>
#include <utility>
#include <variant>

namespace kvr {

enum class ErrorCode {
    InvalidArgument, // a value the caller gave cannot be used (a name too long, a bad number)
    NotFound,        // a file or folder that must exist does not
    EmptyFile,       // a file that must hold something exists but has no byte
    ReadFailed,      // the file system refused a read
    WriteFailed,     // the file system refused a write; the target is untouched
    BadContainer,    // packed bytes that do not unpack (magic, version, password, damage)
    TooLarge,        // a declared size above the cap
    OutOfMemory,     // the system could not give the memory the work needs; nothing is wrong
                     // with the input
    BadStream,       // an inner stream that does not decode
    BadInput,        // an input file that cannot be used (application image, packed file)
    MissingInput,    // a named input contributed nothing
    Unsupported,     // a family or version this system does not handle
    Cancelled,       // the user asked a long operation to stop; nothing was written
};

struct Error {
    ErrorCode code;
    std::string message;
};

template <class T> class [[nodiscard]] Result {
public:
    Result(T value) : v_(std::move(value)) {}
    Result(Error error) : v_(std::move(error)) {}

    bool ok() const { return v_.index() == 0; }
    explicit operator bool() const { return ok(); }
    T& value() & { return std::get<0>(v_); }
    const T& value() const& { return std::get<0>(v_); }
    T&& value() && { return std::get<0>(std::move(v_)); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }
    const Error& error() const { return std::get<1>(v_); }

private:
    std::variant<T, Error> v_;
};

template <> class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(Error error) : ok_(false), error_(std::move(error)) {}

    bool ok() const { return ok_; }
    explicit operator bool() const { return ok_; }
    const Error& error() const { return error_; }

private:
    bool ok_ = true;
    Error error_{ErrorCode::InvalidArgument, {}};
};

inline Error MakeError(ErrorCode code, std::string message) {
    return Error{code, std::move(message)};
}

} // namespace kvr
