// The event script of .pg8 animations viewed as gallery pictures.
#include "graphics/pg8_animation.h"

void Pg8Animation::UpdateEvent() {}
void Pg8Animation::DrawEvent(float) {}
void Pg8Animation::DispatchCommand(int32_t, bool, int) {}
