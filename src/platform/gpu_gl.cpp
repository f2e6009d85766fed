#include "platform/gpu_gl.h"

namespace platform {

struct GlBackend::Impl {};

std::unique_ptr<GlBackend> GlBackend::Create(SDL_Window*, const PresentParams&) { return nullptr; }
GlBackend::~GlBackend() = default;
bool GlBackend::Reset(const PresentParams&) { return false; }
void GlBackend::Clear(Device&, uint32_t, const Vec4*, uint32_t, Color, float) {}
void GlBackend::Draw(Device&, PrimitiveType, const uint8_t*, uint32_t, uint32_t, const uint16_t*, uint32_t) {}
void GlBackend::Present(Device&) {}
bool GlBackend::ReadBack(std::vector<uint32_t>*, uint32_t*, uint32_t*) { return false; }
void GlBackend::ReleaseContext() {}

}  // namespace platform
