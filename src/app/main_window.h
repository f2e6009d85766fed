#pragma once
// The main window: its creation and the window procedure that turns messages into mouse state,
// character input, activation and the display-mode switch.

#include <cstdint>

#include "platform/window.h"

// Creates the main window, hidden, with its 800x600 client area and its title. 1 on success,
// 0 when the window cannot be created.
int CreateMainWindow();

// The window procedure.
intptr_t MainWndProc(const platform::Message& msg);

// Non-zero while the program is the active one; the message loop runs ticks only then.
int ApplicationActive();

// Where typed characters go (one CP932 byte with its key flags); the login screen's OnChar.
using CharacterInputHook = void (*)(uint32_t wParam, int32_t lParam);
void SetCharacterInputHook(CharacterInputHook hook);

// The system's own pointer instead of the game's drawn cursor (when a cursor animation cannot be
// read): the window never hides it and the cursor animations are not drawn.
void SetSystemPointer(bool on);
bool SystemPointer();
