// A kernel handle owned by the object that holds it, for the platform's own
// types whose headers stay free of windows.h.
#pragma once

namespace platform {

class THandleHolder {
public:
    THandleHolder() = default;
    explicit THandleHolder(void* handle);
    ~THandleHolder();
    THandleHolder(THandleHolder&& other) noexcept;
    THandleHolder& operator=(THandleHolder&& other) noexcept;
    THandleHolder(const THandleHolder&) = delete;
    THandleHolder& operator=(const THandleHolder&) = delete;

    bool Valid() const { return handle_ != nullptr; }
    void* Get() const { return handle_; }
    void Reset(void* handle = nullptr);

private:
    void* handle_ = nullptr;
};

}  // namespace platform
