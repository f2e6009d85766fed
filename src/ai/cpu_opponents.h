#pragma once
// Connects the computer seats' decisions to the rules: the discard choice, the pon and chi
// decisions and the hand set-up of every Player go through these once installed. The match
// installs them before its first deal.

void InstallCpuOpponents();
