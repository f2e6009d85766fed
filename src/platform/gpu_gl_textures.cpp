// Textures of the GL backend: uploads and the deletion of names no texture uses any more.

#include <functional>
#include <mutex>
#include <vector>

#include "platform/gpu_gl_impl.h"

namespace platform {

namespace {

// Whether every one of count BGRA texels has alpha 255.
bool AllOpaque(const uint8_t* bgra, size_t count) {
    // Byte 3 of each texel is its alpha; no texels at all count as opaque.
    for (size_t i = 0; i < count; ++i)
        if (bgra[i * 4 + 3] != 0xFF) return false;
    return true;
}

}  // namespace

// Needs the context current. The list is swapped out under the lock and deleted after it, so
// threads adding names do not wait for GL. Present sends its held commands before calling this, as
// they may still name these textures.
void GlBackend::DeleteDeadTextures(Device& dev) {
    std::vector<uint32_t> names;
    {
        std::lock_guard<std::mutex> lock(dev.resourcesMutex_);
        names.swap(dev.deadTextureNames_);
    }
    if (!names.empty()) glDeleteTextures(static_cast<GLsizei>(names.size()), names.data());
}

// Brings the GL texture up to date and leaves it bound: runs a pending fill, stops if the
// generation is already uploaded, then sends either the small writes or the whole image. Each path
// that sends pixels takes a new uploadId_ and refreshes glOpaque_, which AlphaIsOne's proof rests
// on.
void GlBackend::Upload(Texture* t) {
    if (!t->glName_) {
        glGenTextures(1, &t->glName_);
        // Marks the new name as holding nothing, so that the generation check below does not skip
        // its first upload.
        t->uploadedGeneration_ = ~0ull;
    }
    glBindTexture(GL_TEXTURE_2D, t->glName_);
    if (t->fill_) {
        // The pixels are made now, at the texture's first use.
        std::function<void(Texture&)> fill;
        {
            // Stays empty for a texture without an owner, which has no mutex to take.
            std::unique_lock<std::mutex> lock;
            if (t->owner_) lock = std::unique_lock<std::mutex>(t->owner_->resourcesMutex_);
            fill.swap(t->fill_);
            t->bits_.assign(static_cast<size_t>(t->width_) * t->height_ * BytesPerPixel(t->format_), 0);
        }
        // Run outside the lock: the callback may itself need that mutex, which cannot be locked
        // twice by one thread.
        fill(*t);
        std::unique_lock<std::mutex> lock;
        if (t->owner_) lock = std::unique_lock<std::mutex>(t->owner_->resourcesMutex_);
        t->refill_ = std::move(fill);
    }
    if (t->uploadedGeneration_ == t->generation_) return;
    // Without a CPU copy the GL texture holds the pixels already, but for the rectangles written
    // since (32-bit pixels).
    if (t->bits_.empty()) {
        std::vector<Texture::TopLeftWrite> writes;
        {
            std::unique_lock<std::mutex> lock;
            if (t->owner_) lock = std::unique_lock<std::mutex>(t->owner_->resourcesMutex_);
            writes.swap(t->writes_);
        }
        if (writes.empty()) return;
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        // Opaque stays known only while every write is opaque too.
        if (t->format_ != kFmtX8R8G8B8)
            for (const Texture::TopLeftWrite& w : writes)
                if (t->glOpaque_) t->glOpaque_ = AllOpaque(w.bits.data(), w.bits.size() / 4);
        // Each write starts at the top-left corner, so they overlap and list order matters: a 32
        // by 32 write after a 64 by 64 one replaces its corner.
        for (const Texture::TopLeftWrite& w : writes)
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, static_cast<GLsizei>(w.width), static_cast<GLsizei>(w.height), GL_BGRA,
                            GL_UNSIGNED_BYTE, w.bits.data());
        t->uploadId_ = ++impl_->uploads;
        t->uploadedGeneration_ = t->generation_;
        return;
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    const GLsizei w = static_cast<GLsizei>(t->width_), h = static_cast<GLsizei>(t->height_);
    if (t->format_ == kFmtA8R8G8B8 || t->format_ == kFmtX8R8G8B8) {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_BGRA, GL_UNSIGNED_BYTE, t->bits_.data());
        t->glOpaque_ = t->format_ == kFmtX8R8G8B8 || AllOpaque(t->bits_.data(), static_cast<size_t>(w) * h);
    } else {
        // Other formats are widened texel by texel. On a little-endian machine 0xFF102030 lies in
        // memory as 30 20 10 FF, which is the byte order GL_BGRA and AllOpaque expect.
        std::vector<uint32_t> argb(static_cast<size_t>(w) * h);
        for (uint32_t y = 0; y < t->height_; ++y)
            for (uint32_t x = 0; x < t->width_; ++x) argb[static_cast<size_t>(y) * w + x] = t->Texel(x, y);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_BGRA, GL_UNSIGNED_BYTE, argb.data());
        t->glOpaque_ = AllOpaque(reinterpret_cast<const uint8_t*>(argb.data()), argb.size());
    }
    t->uploadId_ = ++impl_->uploads;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    // Makes the unused byte of X8R8G8B8 read as alpha 1, whatever it holds. The setting stays with
    // the texture through later partial writes, so that format needs no scan for opacity.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, t->format_ == kFmtX8R8G8B8 ? GL_ONE : GL_ALPHA);
    t->uploadedGeneration_ = t->generation_;
    if (t->dropCopyAfterUpload_) {
        // Declared before the lock, so it is destroyed after it: the memory is freed with the
        // mutex released. From here on bits_ is empty, and later calls take the path of small
        // writes.
        std::vector<uint8_t> copy;
        std::unique_lock<std::mutex> lock;
        if (t->owner_) lock = std::unique_lock<std::mutex>(t->owner_->resourcesMutex_);
        copy.swap(t->bits_);
    }
}

}  // namespace platform
