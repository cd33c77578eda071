/*
 * Answers the two processor questions with fixed numbers and leaves the rest to its base class.
 */
#pragma once

#include "support/blank_system_stats.h"
#include "platform/system_stats.h"

// Processor facts for the worker count; everything else is never asked.
class FakeSystemStats : public BlankSystemStats {
public:
    FakeSystemStats(int logical, double load, bool fail = false) : _logical(logical), _load(load), _fail(fail) {}

    Outcome<int> cpu_count(bool) override {
        if (_fail) return quiva::Failure{"no /proc"};
        return _logical;
    }
    // Keeps the interval for a test to read; the fail flag affects only the core count.
    Outcome<double> cpu_percent(double interval) override {
        last_interval = interval;
        return _load;
    }

    double last_interval = 0;

private:
    int _logical;
    double _load;
    bool _fail;
};
