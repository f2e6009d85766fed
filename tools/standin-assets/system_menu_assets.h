#pragma once
// The stand-in pictures of the system menu, and the texts they write: each row's name and the
// labels of its buttons, in the order of the page tables (page 0 is the in-game page 1).

#include <string>
#include <vector>

class ArchiveWriter;

struct SystemMenuRowText {
    std::string name;
    std::vector<std::string> buttons;  // one per button of the row, in the row's button order
};
std::vector<SystemMenuRowText> SystemMenuRowTexts(int page);

bool AddSystemMenuAssets(ArchiveWriter& archive);
