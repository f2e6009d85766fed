#include "graphics/texture_manager.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <mutex>

#include "resources/resource_archive.h"
#include "options/config.h"
#include "graphics/renderer.h"
#include "platform/image.h"
#include "platform/text_encoding.h"
#include "platform/threads.h"

namespace {

TextureManager* g_instance = nullptr;

using platform::Texture;

// Copies the rectangle (sx, sy, w, h) of the image into the top-left of the texture, unscaled,
// in the texture's format.
void CopyIntoTexture(const platform::Image& img, int sx, int sy, int w, int h, Texture* tex) {
    platform::LockedRect lr;
    if (!tex || !tex->LockRect(0, &lr)) return;
    const platform::Format f = tex->GetFormat();
    const int bpp = platform::BytesPerPixel(f);
    w = std::min<int>(w, static_cast<int>(tex->Width()));
    h = std::min<int>(h, static_cast<int>(tex->Height()));
    for (int y = 0; y < h; ++y) {
        if (sy + y < 0 || sy + y >= img.height) continue;
        uint8_t* row = static_cast<uint8_t*>(lr.bits) + static_cast<size_t>(y) * lr.pitch;
        for (int x = 0; x < w; ++x) {
            if (sx + x < 0 || sx + x >= img.width) continue;
            platform::EncodePixel(f, img.At(sx + x, sy + y), row + static_cast<size_t>(x) * bpp);
        }
    }
    tex->UnlockRect(0);
}

void CopyImage(const platform::Image& img, Texture* tex) { CopyIntoTexture(img, 0, 0, img.width, img.height, tex); }

// The rectangle (sx, sy, sw, sh) of the image filtered down to dw x dh pixels at the top-left of a
// black hw x hh image.
platform::Image HalfImage(const platform::Image& img, int sx, int sy, int sw, int sh, int hw, int hh, int dw, int dh) {
    platform::Image half;
    half.width = hw;
    half.height = hh;
    half.pixels.assign(static_cast<size_t>(hw) * hh, 0);
    platform::FilterRect(img, sx, sy, sw, sh, &half, 0, 0, dw, dh);
    return half;
}

// Image size from the file header: the BMP header, or the IHDR chunk within the first 64 bytes
// of a PNG. False when neither is there.
bool HeaderSize(const uint8_t* b, size_t n, int32_t* w, int32_t* h) {
    if (n >= 26 && b[0] == 'B' && b[1] == 'M') {
        std::memcpy(w, b + 18, 4);
        std::memcpy(h, b + 22, 4);
        return true;
    }
    for (size_t i = 0; i < 64 && i + 5 <= n; ++i) {
        const char* want = "IHDR";
        bool match = true;
        for (int k = 0; k < 4 && match; ++k) match = std::toupper(b[i + k]) == want[k];
        if (!match || b[i + 4] != 0) continue;
        if (i + 12 > n) return false;
        auto be = [&](size_t at) {
            return static_cast<int32_t>((uint32_t(b[at]) << 24) | (uint32_t(b[at + 1]) << 16) |
                                        (uint32_t(b[at + 2]) << 8) | b[at + 3]);
        };
        *w = be(i + 4);
        *h = be(i + 8);
        return true;
    }
    return false;
}

// 1 plus the number of times max can be taken from size while the remainder stays above max.
int32_t TileCount(int32_t size, uint32_t max) {
    int32_t n = 1;
    if (max == 0) return 1;
    int64_t rest = size;
    while (rest > static_cast<int64_t>(max)) {
        rest -= max;
        ++n;
    }
    return n;
}

void CopyName(TextureEntry& e, const std::string& key) {
    std::memset(e.name, 0, sizeof e.name);
    std::memcpy(e.name, key.data(), std::min(key.size(), sizeof e.name - 1));
}

}  // namespace

TextureManager* TextureManager::GetInstance() {
    std::lock_guard<std::recursive_mutex> lock(platform::ResourceLock());
    if (!g_instance) g_instance = new TextureManager;
    return g_instance;
}

void TextureManager::DeleteInstance() {
    std::lock_guard<std::recursive_mutex> lock(platform::ResourceLock());
    delete g_instance;
    g_instance = nullptr;
}

std::string TextureManager::KeyFromPath(const char* path) {
    if (!path) return {};
    // Walk CP932 characters so that a trail byte 0x5C is not taken for a folder separator.
    size_t start = 0, i = 0, n = std::strlen(path);
    while (i < n) {
        uint8_t b = static_cast<uint8_t>(path[i]);
        if (platform::IsCp932LeadByte(b) && i + 1 < n) {
            i += 2;
            continue;
        }
        if (b == '\\' || b == '/' || b == ':') start = i + 1;
        ++i;
    }
    return std::string(path + start, n - start);
}

TextureEntry* TextureManager::Get(const char* name) {
    if (!name || !*name) return nullptr;
    std::lock_guard<std::recursive_mutex> lock(platform::ResourceLock());
    // Entries are filed under the bare file name, so a name with a folder finds its entry.
    const std::string key = KeyFromPath(name);
    auto it = entries_.find(key);
    if (it == entries_.end()) {
        Load(name, 0);
        it = entries_.find(key);
        if (it == entries_.end()) return nullptr;
    }
    TextureEntry& e = it->second;
    if (platform::Device* dev = GetDevice())
        dev->SetTexture(0, e.pieces.empty() ? nullptr : e.pieces[0].texture.get());
    return &e;
}

// A texture already loaded under this key gains a reference; the caller holds the resource lock.
bool TextureManager::AddReference(const std::string& key) {
    auto it = entries_.find(key);
    if (it == entries_.end()) return false;
    ++it->second.refCount;
    return true;
}

int TextureManager::Load(const char* path, uint32_t colorKey) {
    if (!path || !*path) return 0;
    std::lock_guard<std::recursive_mutex> lock(platform::ResourceLock());
    std::string key = KeyFromPath(path);
    if (AddReference(key)) return 1;
    auto bytes = ResourceArchive::GetInstance()->LoadFile(path);
    if (!bytes || bytes->empty()) return 0;
    return AddImage(key, bytes->data(), bytes->size(), colorKey, 0, false, path);
}

int TextureManager::LoadFromMemory(const char* name, const uint8_t* bytes, size_t count, int level) {
    if (!name) return 0;
    std::lock_guard<std::recursive_mutex> lock(platform::ResourceLock());
    std::string key = KeyFromPath(name);
    if (AddReference(key)) return 1;
    if (!bytes || count == 0) return 0;
    return AddImage(key, bytes, count, 0, level, true);
}

DecodedImage TextureManager::DecodeForLater(std::vector<uint8_t>&& bytes) {
    DecodedImage d = Decode(bytes.data(), bytes.size());
    if (d.image) {
        d.image.reset();
        d.encoded = std::make_shared<const std::vector<uint8_t>>(std::move(bytes));
    }
    return d;
}

DecodedImage TextureManager::Decode(const uint8_t* bytes, size_t count) {
    DecodedImage d;
    if (!bytes || count == 0) return d;
    d.bytes = true;
    const bool sized = HeaderSize(bytes, count, &d.width, &d.height);
    if (sized) d.image = platform::DecodeImage(bytes, count);
    if (d.image) {
        // The decoded size equals the header's; a top-down BMP stores its height negated.
        d.width = d.image->width;
        d.height = d.image->height;
    }
    return d;
}

int TextureManager::LoadDecoded(const char* name, DecodedImage&& decoded, int level) {
    if (!name) return 0;
    std::lock_guard<std::recursive_mutex> lock(platform::ResourceLock());
    std::string key = KeyFromPath(name);
    if (AddReference(key)) return 1;
    if (!decoded.bytes) return 0;
    return AddDecoded(key, std::move(decoded), 0, level, true);
}

int TextureManager::AddImage(const std::string& key, const uint8_t* bytes, size_t count, uint32_t colorKey, int level,
                             bool fromMemory, const char* path) {
    return AddDecoded(key, Decode(bytes, count), colorKey, level, fromMemory, path);
}

int TextureManager::AddDecoded(const std::string& key, DecodedImage&& decoded, uint32_t colorKey, int level,
                               bool fromMemory, const char* path) {
    TextureEntry& e = entries_[key];
    CopyName(e, key);
    e.refCount = 1;
    e.colorKey = colorKey;
    e.tilesX = e.tilesY = 1;
    e.level = static_cast<uint8_t>(level);  // a failed decode keeps its entry (without textures)

    const int32_t w = decoded.width, h = decoded.height;
    e.imageWidth = w;
    e.imageHeight = h;
    DeviceState& ds = GetDeviceState();
    platform::Device* dev = ds.device.get();
    if (!dev || !decoded.Decodes()) return 0;

    const platform::Caps caps = dev->GetCaps();
    const uint32_t maxW = caps.maxTextureWidth, maxH = caps.maxTextureHeight;
    e.tilesX = TileCount(w, maxW);
    e.tilesY = TileCount(h, maxH);
    e.pieces.clear();
    e.pieces.resize(static_cast<size_t>(e.tilesX) * e.tilesY);
    const bool low = Config::GetInstance()->GetOption(kOptionLowResolution) != 0;
    const platform::Format fmt = ds.textureFormat;
    // Writes the piece's pixels from the decoded image: now, or (for an image kept encoded) when
    // the piece is first drawn. Either way the piece is filled once and never locked again: its
    // pixels need not stay in memory once they are on the GPU, as a device reset reads the image
    // again. An image read from a file is read from it again should its GPU copy be given up.
    using Fill = std::function<void(const platform::Image&, Texture*)>;
    std::shared_ptr<const std::vector<uint8_t>> encoded = decoded.encoded;
    const std::string source = path ? path : "";
    auto fill = [&](Texture* t, Fill write) {
        if (fromMemory && level != 0) t->SetPriority(15);
        if (!encoded) {
            write(*decoded.image, t);
            t->DropCopyAfterUpload();
            if (!source.empty())
                t->MakeAgainWith([source, write, w, h](Texture& tex) {
                    // A file gone or changed meanwhile leaves the piece blank.
                    const auto bytes = ResourceArchive::GetInstance()->LoadFile(source);
                    if (!bytes) return;
                    std::optional<platform::Image> img = platform::DecodeImage(bytes->data(), bytes->size());
                    if (img && img->width == w && img->height == h) write(*img, &tex);
                });
            return;
        }
        t->FillWhenFirstDrawn([encoded, write = std::move(write)](Texture& tex) {
            if (std::optional<platform::Image> img = platform::DecodeImage(encoded->data(), encoded->size()))
                write(*img, &tex);
        });
    };

    if (e.pieces.size() == 1) {
        TexturePiece& p = e.pieces[0];
        if (!low) {
            p.texture = dev->CreateTexture(w, h, 1, fmt);
            if (!p.texture) return 0;
            fill(p.texture.get(), [](const platform::Image& img, Texture* t) { CopyImage(img, t); });
        } else {
            // The full-size image stands for the temporary texture; the piece keeps its size.
            const int hw = std::max(w / 2, 1), hh = std::max(h / 2, 1);
            p.texture = dev->CreateTexture(hw, hh, 1, fmt);
            if (!p.texture) return 0;
            int dw = fromMemory ? (w + 1) / 2 + 1 : w / 2, dh = fromMemory ? (h + 1) / 2 + 1 : h / 2;
            dw = std::max(std::min(dw, w / 2), 1);
            dh = std::max(std::min(dh, h / 2), 1);
            fill(p.texture.get(), [=](const platform::Image& img, Texture* t) {
                CopyImage(HalfImage(img, 0, 0, w, h, hw, hh, dw, dh), t);
            });
        }
        p.width = w;
        p.height = h;
        e.tileWidth = w;
        e.tileHeight = h;
    } else {
        for (int r = 0; r < e.tilesY; ++r)
            for (int c = 0; c < e.tilesX; ++c) {
                TexturePiece& p = e.pieces[static_cast<size_t>(r) * e.tilesX + c];
                const int sx = c * static_cast<int>(maxW), sy = r * static_cast<int>(maxH);
                const int sw = std::min<int>(maxW, w - sx), sh = std::min<int>(maxH, h - sy);
                if (!low) {
                    p.texture = dev->CreateTexture(maxW, maxH, 1, fmt);
                    if (!p.texture) return 0;
                    fill(p.texture.get(), [=](const platform::Image& img, Texture* t) {
                        CopyIntoTexture(img, sx, sy, sw, sh, t);
                    });
                } else {
                    const int hw = static_cast<int>(maxW / 2), hh = static_cast<int>(maxH / 2);
                    p.texture = dev->CreateTexture(hw, hh, 1, fmt);
                    if (!p.texture) return 0;
                    int dw = (sw + 1) / 2, dh = (sh + 1) / 2;
                    if (dw < hw) ++dw;
                    if (dh < hh) ++dh;
                    fill(p.texture.get(), [=](const platform::Image& img, Texture* t) {
                        CopyImage(HalfImage(img, sx, sy, sw, sh, hw, hh, dw, dh), t);
                    });
                }
                p.width = static_cast<int32_t>(maxW);
                p.height = static_cast<int32_t>(maxH);
            }
        e.tileWidth = static_cast<int32_t>(maxW);
        e.tileHeight = static_cast<int32_t>(maxH);
    }
    return 1;
}

// A blank texture's copy goes once it is on the GPU: text is written into its top-left corner
// (Texture::LockTopLeft), and after a reset it is made blank again and its text written anew.
int TextureManager::CreateBlank(const char* name, int width, int height, int level, uint32_t colorKey) {
    if (!name) return 0;
    std::lock_guard<std::recursive_mutex> lock(platform::ResourceLock());
    if (AddReference(name)) return 1;
    TextureEntry& e = entries_[name];
    CopyName(e, name);
    e.colorKey = colorKey;
    e.refCount = 1;
    e.imageWidth = width;
    e.imageHeight = height;
    e.level = static_cast<uint8_t>(level);
    DeviceState& ds = GetDeviceState();
    platform::Device* dev = ds.device.get();
    if (!dev || width <= 0 || height <= 0) return 0;
    const platform::Caps caps = dev->GetCaps();
    e.tilesX = TileCount(width, caps.maxTextureWidth);
    e.tilesY = TileCount(height, caps.maxTextureHeight);
    e.pieces.resize(static_cast<size_t>(e.tilesX) * e.tilesY);
    const bool dropCopy = platform::BytesPerPixel(ds.textureFormat) == 4;  // what LockTopLeft writes without it
    if (e.pieces.size() == 1) {
        TexturePiece& p = e.pieces[0];
        p.texture = dev->CreateTexture(width, height, 1, ds.textureFormat);
        if (!p.texture) {
            auto pow2 = [](int v) {
                for (int i = 0; i <= 13; ++i)
                    if ((1 << i) >= v) return 1 << i;
                return v;
            };
            p.texture = dev->CreateTexture(pow2(width), pow2(height), 1, ds.textureFormat);
            if (!p.texture) return 0;
        }
        if (dropCopy) p.texture->DropCopyAfterUpload();
        p.width = static_cast<int32_t>(p.texture->Width());
        p.height = static_cast<int32_t>(p.texture->Height());
        e.tileWidth = p.width;
        e.tileHeight = p.height;
    } else {
        for (TexturePiece& p : e.pieces) {
            p.texture = dev->CreateTexture(caps.maxTextureWidth, caps.maxTextureHeight, 1, ds.textureFormat);
            if (!p.texture) return 0;
            if (dropCopy) p.texture->DropCopyAfterUpload();
            p.width = static_cast<int32_t>(p.texture->Width());
            p.height = static_cast<int32_t>(p.texture->Height());
            e.tileWidth = p.width;
            e.tileHeight = p.height;
        }
    }
    return 1;
}

void TextureManager::Release(const char* name) {
    if (!name || !*name) return;
    std::lock_guard<std::recursive_mutex> lock(platform::ResourceLock());
    auto it = entries_.find(KeyFromPath(name));
    if (it == entries_.end()) return;
    if (--it->second.refCount <= 0) entries_.erase(it);
}

void TextureManager::ReleaseLevel(int n) {
    std::lock_guard<std::recursive_mutex> lock(platform::ResourceLock());
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (it->second.level <= n)
            it = entries_.erase(it);
        else
            ++it;
    }
}
