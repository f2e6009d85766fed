/*
 * Checks the recording null backend of the GPU layer: which draws it accepts and what it stores
 * for them, how it moves through device loss and reset, and how textures lock, fill and convert
 * pixels. Each test makes its own adapter and device, so no state passes between tests. The
 * adapter is a local declared before the device and therefore outlives it.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/gpu.h"

namespace {

using namespace platform;

std::unique_ptr<Device> NullDevice(Adapter* a) {
    PresentParams pp;
    pp.backBufferWidth = 64;
    pp.backBufferHeight = 32;
    pp.windowed = true;
    return a->CreateDevice(DeviceType::Hal, nullptr, pp);
}

TEST(NullGpuDevice, IndexedDrawsRecordTheirVerticesInOrder) {
    auto a = Adapter::Create(GpuBackend::Null);
    auto d = NullDevice(a.get());
    ASSERT_TRUE(d);
    struct V {
        float x, y, z;
    };
    auto vb = d->CreateVertexBuffer(4 * sizeof(V), kFvfXyz);
    void* mem = nullptr;
    ASSERT_TRUE(vb->Lock(&mem));
    const V verts[4] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
    std::memcpy(mem, verts, sizeof verts);
    vb->Unlock();
    auto ib = d->CreateIndexBuffer(6);
    uint16_t* idx = nullptr;
    ASSERT_TRUE(ib->Lock(&idx));
    // Two triangles sharing the edge 1-2. The sixth index is 3, so the sixth recorded vertex must
    // be (1, 1, 0).
    const uint16_t order[6] = {0, 1, 2, 2, 1, 3};
    std::memcpy(idx, order, sizeof order);
    d->SetVertexShader(kFvfXyz);
    d->SetStreamSource(0, vb.get(), sizeof(V));
    d->SetIndices(ib.get(), 0);
    // Empties the record so that the draw below is entry 0 and the only one.
    d->ClearCalls();
    ASSERT_EQ(d->DrawIndexedPrimitive(PrimitiveType::TriangleList, 0, 4, 0, 2), kGpuOk);
    ASSERT_EQ(d->Calls().size(), 1u);
    const GpuCall& c = d->Calls()[0];
    // The record holds one vertex per index, not the 4 in the buffer: 6 * 12 = 72 bytes.
    ASSERT_EQ(c.vertices.size(), 6 * sizeof(V));
    V got[6];
    std::memcpy(got, c.vertices.data(), sizeof got);
    EXPECT_EQ(got[5].x, 1.0f);
    EXPECT_EQ(got[5].y, 1.0f);
    // Out of range: too many primitives for the indices, an index past the vertices.
    EXPECT_NE(d->DrawIndexedPrimitive(PrimitiveType::TriangleList, 0, 4, 3, 2), kGpuOk);
    const uint16_t bad[3] = {0, 1, 9};
    EXPECT_NE(d->DrawIndexedPrimitiveUP(PrimitiveType::TriangleList, 0, 4, 1, bad, verts, sizeof(V)), kGpuOk);
    // A strip of 2 triangles needs 4 vertices; starting at 1 it would read vertices 1 to 4, but
    // the last is 3.
    EXPECT_NE(d->DrawPrimitive(PrimitiveType::TriangleStrip, 1, 2), kGpuOk);  // past the buffer's end
    // A released stream is never drawn from.
    vb.reset();
    // Vertices 0 to 3 would fit the buffer, so only its release can make this draw fail.
    EXPECT_NE(d->DrawPrimitive(PrimitiveType::TriangleStrip, 0, 2), kGpuOk);
}

TEST(NullGpuDevice, LossResetAndTextures) {
    auto a = Adapter::Create(GpuBackend::Null);
    auto d = NullDevice(a.get());
    EXPECT_EQ(d->TestCooperativeLevel(), kGpuOk);
    // The argument says whether the lost device can be reset yet: false gives lost, true gives not
    // reset.
    d->SimulateLoss(false);
    EXPECT_EQ(d->TestCooperativeLevel(), kGpuDeviceLost);
    EXPECT_EQ(d->Reset(d->Params()), kGpuDeviceLost);  // not yet
    d->SimulateLoss(true);
    EXPECT_EQ(d->TestCooperativeLevel(), kGpuDeviceNotReset);
    // A value other than the default, so the read after the reset shows that it was dropped.
    d->SetRenderState(kRsCullMode, kCullNone);
    EXPECT_EQ(d->Reset(d->Params()), kGpuOk);
    EXPECT_EQ(d->TestCooperativeLevel(), kGpuOk);
    EXPECT_EQ(d->GetRenderState(kRsCullMode), kCullCcw);  // a reset loses the state

    auto t = d->CreateTexture(4, 2, 1, kFmtA8R8G8B8);
    ASSERT_TRUE(t);
    d->SetTexture(0, t.get());
    uint64_t gen = t->Generation();
    LockedRect lr;
    ASSERT_TRUE(t->LockRect(0, &lr));
    // 4 texels of 4 bytes each.
    EXPECT_EQ(lr.pitch, 16);
    // The texture has a single level, so level 1 does not exist.
    EXPECT_FALSE(t->LockRect(1, &lr));
    t->UnlockRect(0);
    EXPECT_GT(t->Generation(), gen);
    // The recording device fills a texture meant to be filled when first drawn at once, and
    // keeps its copy.
    t->FillWhenFirstDrawn([](Texture& tex) {
        LockedRect w;
        // A failed ASSERT here leaves only the lambda; the test itself goes on.
        ASSERT_TRUE(tex.LockRect(0, &w));
        static_cast<uint32_t*>(w.bits)[1] = 0xFF123456u;
        tex.UnlockRect(0);
    });
    EXPECT_FALSE(t->WaitsForFill());
    EXPECT_TRUE(t->HasCpuCopy());
    EXPECT_EQ(t->Texel(1, 0), 0xFF123456u);
    t.reset();
    EXPECT_EQ(d->GetTexture(0), nullptr);  // a released texture is unbound
    EXPECT_FALSE(d->CreateTexture(0, 4, 1, kFmtA8R8G8B8));
    EXPECT_FALSE(d->CreateTexture(4096, 4, 1, kFmtA8R8G8B8));  // above the maximum size
    EXPECT_FALSE(d->CreateTexture(4, 4, 1, kFmtR8G8B8));       // not offered by this adapter
}

TEST(NullGpuDevice, PixelFormatsRoundTrip) {
    // Narrow channels widen to the full range: 4-bit 0xF reads back as 0xFF. One-bit alpha keeps
    // the top bit, so 0x80 becomes 0xFF and 0x7F becomes 0. Formats without alpha read back
    // opaque.
    const struct {
        Format f;
        Color in, out;
    } cases[] = {
        {kFmtA8R8G8B8, 0x80123456, 0x80123456}, {kFmtX8R8G8B8, 0x00123456, 0xFF123456},
        {kFmtR8G8B8, 0x00ABCDEF, 0xFFABCDEF},  {kFmtR5G6B5, 0xFFFF0000, 0xFFFF0000},
        {kFmtA1R5G5B5, 0x80FFFFFF, 0xFFFFFFFF}, {kFmtA1R5G5B5, 0x7F00FF00, 0x0000FF00},
        {kFmtA4R4G4B4, 0xF0F000F0, 0xFFFF00FF}, {kFmtX1R5G5B5, 0x000000FF, 0xFF0000FF},
    };
    NullDeviceConfig config;
    // Must list every format in the table, since CreateTexture refuses those the adapter does not
    // offer.
    config.textureFormats = {kFmtA8R8G8B8, kFmtX8R8G8B8, kFmtR8G8B8, kFmtR5G6B5, kFmtA1R5G5B5, kFmtA4R4G4B4, kFmtX1R5G5B5};
    auto a = Adapter::Create(GpuBackend::Null, config);
    auto d = NullDevice(a.get());
    for (const auto& c : cases) {
        auto t = d->CreateTexture(1, 1, 1, c.f);
        ASSERT_TRUE(t) << c.f;
        ASSERT_TRUE(EncodePixel(c.f, c.in, t->Bits()));
        EXPECT_EQ(t->Texel(0, 0), c.out) << "format " << c.f;
    }
    uint8_t scratch[4];
    EXPECT_FALSE(EncodePixel(kFmtD16, 0, scratch));
}

}  // namespace
