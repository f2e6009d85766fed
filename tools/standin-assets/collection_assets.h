#pragma once
// The stand-in pictures of the gallery and the showcase, and the hint lines their backgrounds
// write at the bottom right: what the mouse does on each screen.

#include <string>
#include <vector>

class ArchiveWriter;

std::vector<std::string> GalleryHintLines();
std::vector<std::string> ShowcaseHintLines();

bool AddCollectionAssets(ArchiveWriter& archive);
