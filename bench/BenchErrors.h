// The error collector of the objects a benchmark makes and runs itself (a
// run of the component has its own). Benchmarks run one after the other.
#pragma once

#include "common/ErrorCollector.h"

inline tovrel::ErrorCollector& BenchErrors() {
    static tovrel::ErrorCollector errors;
    return errors;
}
