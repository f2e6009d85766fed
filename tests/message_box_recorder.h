#pragma once
// The message boxes a test sees: RecordBox, set as the box hook (platform::SetMessageBoxHook),
// keeps each box shown as its caption, ": ", then its text, in UTF-8, and answers it with OK.
// g_boxes holds them in the order shown; a test clears it where it starts counting.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text_encoding.h"
#include "platform/window.h"

inline std::vector<std::string> g_boxes;

inline int RecordBox(std::string_view text, std::string_view caption, uint32_t) {
    g_boxes.push_back(platform::Cp932ToUtf8(caption) + ": " + platform::Cp932ToUtf8(text));
    return platform::kIdOk;
}
