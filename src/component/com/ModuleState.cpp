#include "component/com/ModuleState.h"

#include <atomic>

#include "component/WorkerCount.h"

namespace tovrel {

namespace {

std::atomic<HMODULE> gModule{nullptr};
// Objects of the class alive in this process; updated from any thread.
std::atomic<long> gObjects{0};
// Server locks taken through the class factory.
std::atomic<long> gLocks{0};

}  // namespace

void ModuleState::SetModule(HMODULE module) {
    gModule.store(module);
}

HMODULE ModuleState::Module() {
    return gModule.load();
}

void ModuleState::ObjectCreated() {
    ++gObjects;
}

void ModuleState::ObjectDestroyed() {
    --gObjects;
}

void ModuleState::Lock() {
    ++gLocks;
}

void ModuleState::Unlock() {
    --gLocks;
}

bool ModuleState::CanUnload() {
    // A worker runs code of this module until its thread has ended, after
    // it has released the last reference to its object.
    return gObjects.load() == 0 && gLocks.load() == 0 && WorkerCount::AllEnded();
}

}  // namespace tovrel
