#pragma once
// What the gallery and the showcase do alike with a character's pictures: write the visible
// titles into a text canvas, start and stop a picture with its own music and texture setup, and
// step the picture on view.

#include <functional>

#include "input/geometry.h"

class TextSurface;

// Runs a load while a loading animation is drawn on another thread; empty, the load runs alone.
using GalleryLoadRunner = std::function<void(const std::function<void()>& load)>;

// Writes rows firstRow.. of the character's titles into the canvas, one font line each, and
// records each row's text extent: at most `rows` of them, none past `listed` (the titles the
// screen lists; `total` is the count the registry reports).
void DrawGalleryTitles(TextSurface& canvas, int characterId, int total, int listed, int firstRow, int rows,
                       IntPoint* extents);

// Starts the music, frees the display for the picture in low resolution, clamps texture
// addressing and loads the item through the runner.
void StartGalleryPicture(const char* music, int characterId, int item, const GalleryLoadRunner& runner);

// One logic step of the item on view: clicks go to its script until the view completes; from
// the step it does, the item waits with the wait-click cursor (a loop in it plays on) and a later
// left click leaves. A right click leaves at any time. True when the view is left.
bool StepGalleryPicture(int characterId, int item);

// Stops the item and restores wrapping addressing; in low resolution the device is reset, which
// blanks textures drawn into: true then.
bool StopGalleryPicture(int characterId, int item);
