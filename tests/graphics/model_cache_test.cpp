/*
 * Checks that the model cache loads a name once, shares the entry and forgets it only when
 * released. The fixture works in a temporary folder, so the .x files written there are what the
 * cache finds. GetModel() loads on first use and afterwards just looks up, while each LoadModel()
 * call adds to the count. Releasing everything, directly or through a device reset, makes the next
 * lookup load again.
 */
#include "graphics/model_cache.h"

#include <atomic>
#include <thread>

#include "model_fixture.h"

namespace {

using namespace platform;

class ModelCacheTest : public ModelTest {
protected:
    void SetUp() override {
        // Moves into the temporary folder, so it has to run before table.x is written.
        ModelTest::SetUp();
        ASSERT_TRUE(CreateRenderer());
        WriteFile("table.x", WriteXText({XHeaderObject(), XMeshObject(TileBox("table"))}));
    }
    ModelCache* Cache() { return ModelCache::GetInstance(); }
};

// Loading a name that is already cached returns 1 and raises the count to 2, but keeps the first
// model and source; "other.pr6" is not taken over. A different letter case makes a second entry
// with its own count.
TEST_F(ModelCacheTest, LookupsLoadOnceAndCountOnlyLoads) {
    ModelEntry* e = Cache()->GetModel("table.x");
    ASSERT_TRUE(e);
    XModel* first = e->model.get();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->frames.size(), 1u);
    EXPECT_EQ(e->refCount, 1);
    EXPECT_STREQ(e->name, "table.x");
    EXPECT_STREQ(e->source, "zrv1000.pr6");
    EXPECT_EQ(Cache()->GetModel("table.x"), e);
    EXPECT_EQ(e->model.get(), first);
    EXPECT_EQ(e->refCount, 1);
    EXPECT_EQ(Cache()->LoadModel("table.x", "other.pr6"), 1);
    EXPECT_EQ(e->refCount, 2);
    EXPECT_STREQ(e->source, "zrv1000.pr6");
    // Names are keys exactly as asked for.
    EXPECT_EQ(Cache()->GetModel("TABLE.X")->refCount, 1);
    EXPECT_EQ(Cache()->Entries().size(), 2u);
}

TEST_F(ModelCacheTest, ReleaseAllAndDeviceResetsLoadAgain) {
    Cache()->LoadModel("table.x", nullptr);
    Cache()->LoadModel("table.x", nullptr);
    EXPECT_EQ(Cache()->GetModel("table.x")->refCount, 2);
    Cache()->ReleaseAll();
    EXPECT_TRUE(Cache()->Entries().empty());
    // Looked up afresh, since ReleaseAll() has emptied the table that earlier entries belonged to.
    ModelEntry* e = Cache()->GetModel("table.x");
    ASSERT_TRUE(e);
    EXPECT_EQ(e->refCount, 1);
    EXPECT_EQ(e->model->frames.size(), 1u);
    // The renderer's release sequence before a reset empties the cache.
    renderer_->ResetDevice();
    EXPECT_TRUE(Cache()->Entries().empty());
}

// An empty or null name gives null and no entry, but a missing file gives an entry whose model has
// no frames. Callers must therefore look at the frames, not just at the pointer.
TEST_F(ModelCacheTest, EmptyAndMissingNames) {
    EXPECT_EQ(Cache()->GetModel(""), nullptr);
    EXPECT_EQ(Cache()->GetModel(nullptr), nullptr);
    EXPECT_TRUE(Cache()->Entries().empty());
    ModelEntry* e = Cache()->GetModel("none.x");
    ASSERT_TRUE(e);
    ASSERT_TRUE(e->model);
    EXPECT_TRUE(e->model->frames.empty());
    float box[6];
    e->model->GetBoundingBox(box);
    for (float v : box) EXPECT_EQ(v, 0.0f);
    // Not retried until the next ReleaseAll, even once the file exists.
    WriteFile("none.x", WriteXText({XHeaderObject(), XMeshObject(TileBox())}));
    EXPECT_TRUE(Cache()->GetModel("none.x")->model->frames.empty());
    Cache()->ReleaseAll();
    EXPECT_EQ(Cache()->GetModel("none.x")->model->frames.size(), 1u);
}

TEST_F(ModelCacheTest, TwoThreadsAskingAtOnceShareOneModel) {
    std::atomic<int> go{0};
    ModelEntry* seen[2] = {};
    auto ask = [&](int i) {
        while (!go.load()) std::this_thread::yield();
        for (int k = 0; k < 50; ++k) seen[i] = Cache()->GetModel("table.x");
    };
    std::thread a(ask, 0), b(ask, 1);
    // Both threads spin until this is set, so their first lookups come close together. A count of
    // 1 after 100 lookups shows that only one load was counted.
    go = 1;
    a.join();
    b.join();
    ASSERT_TRUE(seen[0]);
    EXPECT_EQ(seen[0], seen[1]);
    EXPECT_EQ(Cache()->Entries().size(), 1u);
    EXPECT_EQ(seen[0]->refCount, 1);
}

}  // namespace
