#pragma once
// The up and down scroll arrows of the carousels and picture lists: 36x20 cuts of the character
// select's atlas, normal or hovered, drawn with their top-left corner at a point.

void DrawScrollArrow(bool down, bool hovered, float left, float top, float alpha);
