#pragma once
// The words of the match's stand-in pictures that tell a player the controls: the round panel's
// two table buttons, cell by cell as the panel's picture holds them, and the lines of the
// operation guidance.

#include <string>
#include <vector>

// A button cell: what the button acts on, above the setting it shows or what a click does.
struct TableButtonCell {
    std::string subject;
    std::string state;
};
// The ten cells at x 0, 32, ... 288 of the panel's button row: the opacity button's three
// settings, the action-bar button with the bar open and closed, then the same five hovered.
std::vector<TableButtonCell> RoundPanelButtonCells();

std::vector<std::string> GuidanceLines();
