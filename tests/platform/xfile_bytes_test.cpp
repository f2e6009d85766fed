// Binary .x files written token by token, with every GUID written as its 16 bytes in memory
// order (data1, data2, data3 little-endian, then data4), not through the reader's GUID parser.

#include <gtest/gtest.h>

#include "hand_bytes.h"
#include "platform/xfile.h"

namespace {

using platform::XFile;
using platform::XGuid;

// The bytes are stored in the order given. There is no bounds check, so the list must not be
// longer than a GUID; a shorter one leaves the rest zero.
XGuid Bytes(std::initializer_list<uint8_t> b) {
    XGuid g{};
    size_t i = 0;
    for (uint8_t v : b) g[i++] = v;
    return g;
}

// The standard templates a model is made of come out with their published GUIDs.
TEST(XFileBytes, StandardTemplatesCarryTheirGuids) {
    // The first name before an opening brace is the template and the second, if there is one,
    // names the object. Each Open needs its Close, as the nesting decides which object becomes a
    // child of which.
    XBinaryTokens x;
    x.Name("Frame").Name("f").Open();
    x.Name("FrameTransformMatrix").Open().Floats({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}).Close();
    // One triangle: three vertices with nine coordinates, then one face with three corners, 0, 1
    // and 2.
    x.Name("Mesh").Name("m").Open().Integers({3}).Floats({0, 0, 0, 1, 0, 0, 0, 1, 0}).Integers({1, 3, 0, 1, 2});
    x.Close();
    x.Close();
    x.Name("AnimationSet").Open();
    x.Name("Animation").Open();
    x.Name("AnimationOptions").Open().Integers({1, 0}).Close();
    // A key of type 2, then one key at time 0 holding three values.
    x.Name("AnimationKey").Open().Integers({2, 1, 0, 3}).Floats({1, 2, 3}).Close();
    x.Close();
    x.Close();
    XFile f;
    ASSERT_TRUE(f.Parse(x.Bytes().data(), x.Bytes().size()));
    // No templates are declared in these bytes, so the reader has to know the standard ones by
    // name.
    ASSERT_EQ(f.Objects().size(), 2u);
    const platform::XObject& frame = *f.Objects()[0];
    // The child counts are checked fatally before the children are indexed.
    ASSERT_EQ(frame.children.size(), 2u);
    const platform::XObject& matrix = *frame.children[0].object;
    const platform::XObject& mesh = *frame.children[1].object;
    const platform::XObject& set = *f.Objects()[1];
    ASSERT_EQ(set.children.size(), 1u);
    const platform::XObject& animation = *set.children[0].object;
    ASSERT_EQ(animation.children.size(), 2u);
    // The object pointers refer into the parsed file, which must outlive the table.
    struct Case {
        const platform::XObject* object;
        const char* name;
        XGuid guid;
        const XGuid* constant;
    };
    // Only the first three groups are byte-swapped. For Frame, 3D82AB46 becomes 46 AB 82 3D, 62DA
    // becomes DA 62 and 11CF becomes CF 11, while the last eight bytes keep their written order.
    const Case cases[] = {
        // {3D82AB46-62DA-11CF-AB39-0020AF71E433}
        {&frame, "Frame", Bytes({0x46, 0xAB, 0x82, 0x3D, 0xDA, 0x62, 0xCF, 0x11, 0xAB, 0x39, 0x00, 0x20, 0xAF, 0x71, 0xE4, 0x33}),
         &platform::kXGuidFrame},
        // {F6F23F41-7686-11CF-8F52-0040333594A3}
        {&matrix, "FrameTransformMatrix",
         Bytes({0x41, 0x3F, 0xF2, 0xF6, 0x86, 0x76, 0xCF, 0x11, 0x8F, 0x52, 0x00, 0x40, 0x33, 0x35, 0x94, 0xA3}),
         &platform::kXGuidFrameTransformMatrix},
        // {3D82AB44-62DA-11CF-AB39-0020AF71E433}
        {&mesh, "Mesh", Bytes({0x44, 0xAB, 0x82, 0x3D, 0xDA, 0x62, 0xCF, 0x11, 0xAB, 0x39, 0x00, 0x20, 0xAF, 0x71, 0xE4, 0x33}),
         &platform::kXGuidMesh},
        // {3D82AB50-62DA-11CF-AB39-0020AF71E433}
        {&set, "AnimationSet",
         Bytes({0x50, 0xAB, 0x82, 0x3D, 0xDA, 0x62, 0xCF, 0x11, 0xAB, 0x39, 0x00, 0x20, 0xAF, 0x71, 0xE4, 0x33}),
         &platform::kXGuidAnimationSet},
        // {3D82AB4F-62DA-11CF-AB39-0020AF71E433}
        {&animation, "Animation",
         Bytes({0x4F, 0xAB, 0x82, 0x3D, 0xDA, 0x62, 0xCF, 0x11, 0xAB, 0x39, 0x00, 0x20, 0xAF, 0x71, 0xE4, 0x33}),
         &platform::kXGuidAnimation},
        // {E2BF56C0-840F-11CF-8F52-0040333594A3}
        {animation.children[0].object.get(), "AnimationOptions",
         Bytes({0xC0, 0x56, 0xBF, 0xE2, 0x0F, 0x84, 0xCF, 0x11, 0x8F, 0x52, 0x00, 0x40, 0x33, 0x35, 0x94, 0xA3}),
         &platform::kXGuidAnimationOptions},
        // {10DD46A8-775B-11CF-8F52-0040333594A3}
        {animation.children[1].object.get(), "AnimationKey",
         Bytes({0xA8, 0x46, 0xDD, 0x10, 0x5B, 0x77, 0xCF, 0x11, 0x8F, 0x52, 0x00, 0x40, 0x33, 0x35, 0x94, 0xA3}),
         &platform::kXGuidAnimationKey},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Fatal, since the lines below dereference the pointer.
        ASSERT_NE(c.object, nullptr);
        EXPECT_EQ(c.object->templateName, c.name);
        EXPECT_EQ(c.object->templateGuid, c.guid);
        // The parsed GUID and the library's constant are each compared with the hand-written
        // bytes, so the two cannot pass by sharing the same mistake.
        EXPECT_EQ(*c.constant, c.guid);
    }
}

// A template declared in the file: its GUID token's bytes are the object's GUID, and the same GUID
// written in text form in a template source gives the same bytes.
TEST(XFileBytes, DeclaredTemplateGuidAndValues) {
    XBinaryTokens x;
    // template Sample { <01234567-89AB-CDEF-0123-456789ABCDEF> DWORD n; STRING s; }
    x.Token(31).Name("Sample").Open();
    // The GUID follows the opening brace directly, ahead of the members. It is given as numbers
    // here and compared below as bytes in memory order.
    x.Guid(0x01234567u, 0x89AB, 0xCDEF, {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF});
    // Each member is a type token, a name and a closing semicolon token: 41 stands for DWORD, 51
    // for STRING and 20 for the semicolon.
    x.Token(41).Name("n").Token(20);
    x.Token(51).Name("s").Token(20);
    x.Close();
    // Sample one { 7; "text"; }
    x.Name("Sample").Name("one").Open().Integer(7).String("text").Close();
    XFile f;
    ASSERT_TRUE(f.Parse(x.Bytes().data(), x.Bytes().size()));
    // The template declaration is not counted as an object; only the instance is.
    ASSERT_EQ(f.Objects().size(), 1u);
    const platform::XObject& o = *f.Objects()[0];
    EXPECT_EQ(o.name, "one");
    EXPECT_EQ(o.templateGuid, Bytes({0x67, 0x45, 0x23, 0x01, 0xAB, 0x89, 0xEF, 0xCD, 0x01, 0x23, 0x45, 0x67, 0x89, 0xAB,
                                      0xCD, 0xEF}));
    platform::XValueReader r(o);
    uint32_t n = 0;
    std::string s;
    // Values are read in the order the template declares them, so the number has to be taken
    // before the string.
    ASSERT_TRUE(r.Dword(&n) && r.String(&s));
    EXPECT_EQ(n, 7u);
    EXPECT_EQ(s, "text");

    // The header announces the text format. The same GUID is used under another template name, and
    // this goes through the text parser instead of the binary tokens.
    const std::string text = "xof 0303txt 0032\ntemplate Sample2 {\n <01234567-89AB-CDEF-0123-456789ABCDEF>\n DWORD n;\n}\n"
                             "Sample2 two { 3; }\n";
    XFile t;
    ASSERT_TRUE(t.Parse(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
    ASSERT_EQ(t.Objects().size(), 1u);
    // The binary object's GUID was checked against hand-written bytes above, so matching it ties
    // the text form to those bytes as well.
    EXPECT_EQ(t.Objects()[0]->templateGuid, o.templateGuid);
}

}  // namespace
