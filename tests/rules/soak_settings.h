#pragma once
// What the soak tests share: the option sets they run under and their counts from the
// environment, so long soaks run outside CI.

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "options/config.h"
#include "rules/rules_fixture.h"

namespace soak {

struct OptionValue {
    OptionId field;
    uint32_t value;
};

struct SoakSetting {
    const char* name;
    uint32_t seed;
    int matches;
    std::vector<OptionValue> options;
};

// The environment variable's count when it holds a positive number, else `fallback`.
inline int CountFromEnv(const char* variable, int fallback) {
    const char* text = std::getenv(variable);
    if (text == nullptr || *text == '\0') return fallback;
    char* end = nullptr;
    const long n = std::strtol(text, &end, 10);
    return *end == '\0' && n > 0 && n <= 10000000 ? static_cast<int>(n) : fallback;
}

// A fresh option store at the defaults with the setting's fields written over them.
inline void ApplyOptions(const SoakSetting& setting) {
    Config::DestroyInstance();
    for (const OptionValue& o : setting.options) rules_test::SetOptionField(o.field, o.value);
}

}  // namespace soak
