#pragma once
// The stand-in character folders: six characters of our own, each a folder beside the game with
// its character file and its gallery pictures.

#include <string>

// Writes the folders into dir; false (with a line on stderr) when a file cannot be written.
bool WriteCharacterFolders(const std::string& dir);
