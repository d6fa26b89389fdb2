#pragma once

#include <glib-object.h>

#include <utility>

namespace vantelo::platform {

// Owns one reference to a GObject of a C library (libshumate, GeoClue,
// GStreamer, GIO) and drops it with its owner.
template <class T>
class GObjectHandle {
public:
    GObjectHandle() = default;
    // Takes over a reference the caller holds (a *_new() result, a floating
    // reference is sunk first).
    static GObjectHandle adopt(T* object)
    {
        GObjectHandle handle;
        if (object && g_object_is_floating(object))
            g_object_ref_sink(object);
        handle.object_ = object;
        return handle;
    }
    // Adds a reference of its own.
    static GObjectHandle share(T* object)
    {
        if (object)
            g_object_ref(object);
        return adopt(object);
    }

    GObjectHandle(const GObjectHandle& other) : object_(other.object_)
    {
        if (object_)
            g_object_ref(object_);
    }
    GObjectHandle& operator=(GObjectHandle other) noexcept
    {
        std::swap(object_, other.object_);
        return *this;
    }
    GObjectHandle(GObjectHandle&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
    ~GObjectHandle() { reset(); }

    void reset()
    {
        if (T* object = std::exchange(object_, nullptr))
            g_object_unref(object);
    }

    T* get() const { return object_; }
    explicit operator bool() const { return object_ != nullptr; }

private:
    T* object_ = nullptr;
};

// One signal handler of a GObject, disconnected when the connection goes,
// unless the object went first. Holds no reference to the object.
class SignalConnection {
public:
    SignalConnection() = default;
    SignalConnection(gpointer instance, const char* signal, GCallback callback, gpointer data)
    {
        g_weak_ref_init(&instance_, instance);
        handler_ = g_signal_connect(instance, signal, callback, data);
    }
    SignalConnection(const SignalConnection&) = delete;
    SignalConnection& operator=(const SignalConnection&) = delete;
    SignalConnection(SignalConnection&& other) noexcept { moveFrom(other); }
    SignalConnection& operator=(SignalConnection&& other) noexcept
    {
        if (this != &other) {
            disconnect();
            moveFrom(other);
        }
        return *this;
    }
    ~SignalConnection() { disconnect(); }

    void disconnect()
    {
        if (!handler_)
            return;
        if (gpointer instance = g_weak_ref_get(&instance_)) {
            if (g_signal_handler_is_connected(instance, handler_))
                g_signal_handler_disconnect(instance, handler_);
            g_object_unref(instance);
        }
        g_weak_ref_clear(&instance_);
        handler_ = 0;
    }
    bool connected() const { return handler_ != 0; }

private:
    void moveFrom(SignalConnection& other)
    {
        handler_ = std::exchange(other.handler_, 0);
        if (!handler_)
            return;
        gpointer instance = g_weak_ref_get(&other.instance_);
        g_weak_ref_init(&instance_, instance);
        if (instance)
            g_object_unref(instance);
        g_weak_ref_clear(&other.instance_);
    }

    GWeakRef instance_{};
    gulong handler_ = 0;
};

}  // namespace vantelo::platform
