#pragma once
// Connects the match's hooks to the program's services: the sound-effect player, the user
// manager's guidance flag, hand counters and exhaustive-draw record, and the .pg8 cache for the
// final standings' animations. Called once at start-up;
// tests leave the hooks empty or fill their own.

void InstallMatchServices();
