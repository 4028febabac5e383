#include "component/com/ModuleState.h"

#include <atomic>

#include <tovrel/component/WorkerCount.h>

namespace tovrel {

namespace {

std::atomic<HMODULE> g_module{nullptr};
// Objects of the class alive in this process; updated from any thread.
std::atomic<long> g_objects{0};
// Server locks taken through the class factory.
std::atomic<long> g_locks{0};

}  // namespace

void ModuleState::SetModule(HMODULE module) {
    g_module.store(module);
}

HMODULE ModuleState::Module() {
    return g_module.load();
}

void ModuleState::ObjectCreated() {
    ++g_objects;
}

void ModuleState::ObjectDestroyed() {
    --g_objects;
}

void ModuleState::Lock() {
    ++g_locks;
}

void ModuleState::Unlock() {
    --g_locks;
}

bool ModuleState::CanUnload() {
    // A worker runs code of this module until its thread has ended, after
    // it has released the last reference to its object.
    return g_objects.load() == 0 && g_locks.load() == 0 && WorkerCount::AllEnded();
}

}  // namespace tovrel
