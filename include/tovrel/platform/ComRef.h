// One owned reference on a COM-shaped object, released when the holder goes
// or is reset: the RAII form of AddRef/Release for the jobs, the tool and the
// tests.
#pragma once

#include <utility>

namespace tovrel {

// One thread at a time uses a holder; the object's own count is what
// other threads share.
template <class T>
class ComRef {
public:
    ComRef() = default;
    // Adopts a reference the caller already holds (a fresh object, or one
    // handed out by CreateInstance or QueryInterface).
    explicit ComRef(T* p) noexcept : p_(p) {}
    // Takes a reference of its own on p; p may be null.
    static ComRef Share(T* p) noexcept {
        if (p != nullptr)
            p->AddRef();
        return ComRef(p);
    }
    ~ComRef() { reset(); }

    ComRef(const ComRef&) = delete;
    ComRef& operator=(const ComRef&) = delete;
    ComRef(ComRef&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
    ComRef& operator=(ComRef&& other) noexcept {
        if (this != &other)
            reset(std::exchange(other.p_, nullptr));
        return *this;
    }

    T* get() const noexcept { return p_; }
    T* operator->() const noexcept { return p_; }
    explicit operator bool() const noexcept { return p_ != nullptr; }

    // Releases the reference held, if any, and adopts p.
    void reset(T* p = nullptr) noexcept {
        T* old = std::exchange(p_, p);
        if (old != nullptr)
            old->Release();
    }
    // For an out parameter that hands back a new reference: releases the
    // reference held first.
    T** out() noexcept {
        reset();
        return &p_;
    }

private:
    T* p_ = nullptr;
};

}  // namespace tovrel
