#pragma once
// The benchmark programs' entry (bench_main.cpp).

#include <functional>

// Runs `end` after every benchmark of the program has run, while the program's statics are all
// still there (a device made once for every benchmark is ended here); the last given runs first.
void AfterBenchmarks(std::function<void()> end);
