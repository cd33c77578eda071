#pragma once

#include <pthread.h>

#include <functional>

// Runs `work` on a thread with a deliberately small stack, so that recursion
// over a deep tree overflows there instead of passing on the main stack.
// Returns false when the thread could not be started.
inline bool run_on_small_stack(std::size_t stack_bytes, const std::function<void()>& work) {
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, stack_bytes);
    pthread_t thread;
    auto trampoline = [](void* arg) -> void* {
        (*static_cast<const std::function<void()>*>(arg))();
        return nullptr;
    };
    const bool started = pthread_create(&thread, &attr, trampoline, const_cast<std::function<void()>*>(&work)) == 0;
    if (started) pthread_join(thread, nullptr);
    pthread_attr_destroy(&attr);
    return started;
}
