#pragma once
// The stand-in pictures of the title menu, the login screen and the records pages, and the row
// names the records pages write beside the numbers the screen places.

#include <string>
#include <vector>

class ArchiveWriter;

struct RecordsRowText {
    std::string name;
    int top;          // the row's top, the y of the number placed right of it
    int left, right;  // the cell the name is written in, 16 high
};
// The rows of records page 0 or 1, in the order they are written.
std::vector<RecordsRowText> RecordsRowTexts(int page);

bool AddScreenAssets(ArchiveWriter& archive);
